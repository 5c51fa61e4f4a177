// Every declared window of every library: what its declaration names exists, and the window
// opens in each request it takes, shows every control and closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/connectors/soap_post.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/windows.h"
#include "ovprint/mail_window.h"
#include "ovrim/tests/program_libraries.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/kit/registry.h"
#include "tests/wait.h"

namespace ovrim::testing {
namespace {

using rt::ui::DeclaredWindow;
using rt::ui::DeclKind;
using rt::ui::Request;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

// The walk's mail sender: it records each mail and holds it until the walk has read the
// window that sends it, then answers at once that it went. Answering the moment it is called
// would let the window close before the walk has seen it.
class WalkMailSender {
public:
  std::string send(const rt::net::MailMessage& message, const std::atomic<bool>* stop) {
    std::unique_lock lock(mutex_);
    mails_.push_back(message.recipient);
    while (!released_ && (stop == nullptr || !*stop)) changed_.wait_for(lock, std::chrono::milliseconds(10));
    return released_ ? std::string() : std::string("gestopt");
  }
  // The next window's mail waits again.
  void hold() {
    const std::scoped_lock lock(mutex_);
    released_ = false;
  }
  void release() {
    {
      const std::scoped_lock lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  std::vector<std::string> mails() {
    const std::scoped_lock lock(mutex_);
    return mails_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<std::string> mails_;
};

// The walk's SOAP sender: it records each request and holds it until the walk has read the
// window that posts it, then answers as a service that took it and passed every test.
class WalkSoapSender {
public:
  rt::net::HttpReply send(const rt::net::HttpPost& post, const std::atomic<bool>* stop) {
    std::unique_lock lock(mutex_);
    posts_.push_back(post.body);
    while (!released_ && (stop == nullptr || !*stop)) changed_.wait_for(lock, std::chrono::milliseconds(10));
    if (!released_) return {.error = "gestopt"};
    return {.status = 200,
            .body = "<Envelope><Body><ResultOK>T</ResultOK><Test_LoginClarionResult>T</Test_LoginClarionResult>"
                    "<TestResult>connectie</TestResult></Body></Envelope>"};
  }
  void hold() {
    const std::scoped_lock lock(mutex_);
    released_ = false;
  }
  void release() {
    {
      const std::scoped_lock lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  std::size_t posts() {
    const std::scoped_lock lock(mutex_);
    return posts_.size();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<std::string> posts_;
};

// The windows that post a SOAP request as they open, and those of them that tell the answer in
// a message once they have closed.
bool posts_as_it_opens(const DeclaredWindow& w) {
  return w.procedure == "WebSoapExport" || w.procedure == "WebLoginCheck" || w.procedure == "WebServerCheck" ||
         w.procedure == "WebSoapImport" || w.procedure == "WebResetOrders" || w.procedure == "WebServerReset";
}
bool tells_the_answer(const DeclaredWindow& w) {
  return w.procedure == "WebLoginCheck" || w.procedure == "WebServerCheck" || w.procedure == "WebServerReset";
}

// The windows that send as they open: the walk reads them while their mail or request waits at
// the sender, then lets it go, and they close by themselves.
bool sends_as_it_opens(const DeclaredWindow& w) { return w.procedure == "WindowSendMail" || posts_as_it_opens(w); }

class DeclaredWindowsTest : public ovadmin::testing::SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    start_program_libraries();
    sign_on("JAN");
    // The frame offers these windows once an administration is open, whose tables they reach.
    ovadmin::set_administration_file_names(1);
    driver_ = std::make_unique<Driver>();
    // The names the windows ask for: every one must be a procedure of the program. None is
    // given, so that a button that would open another library's window stays off.
    ovbase::set_procedure_finder([](std::string_view name) {
      const std::scoped_lock lock(asked_mutex());
      asked().insert(std::string(name));
      return ovbase::NamedProcedure();
    });
    soap_ = std::make_shared<WalkSoapSender>();
    previous_soap_ = ovbase::connectors::set_soap_sender(
        [soap = soap_](const rt::net::HttpPost& post, const std::atomic<bool>* stop) { return soap->send(post, stop); });
    // The shop's reset asks for its code before it posts.
    GLO::WEBRESETCODE = "walk";
    sender_ = std::make_shared<WalkMailSender>();
    ovprint::set_mail_sender([sender = sender_](const rt::net::SmtpSettings&, const rt::net::MailMessage& m,
                                                const std::atomic<bool>* stop) { return sender->send(m, stop); });
  }
  void TearDown() override {
    if (sender_) sender_->release();
    if (soap_) soap_->release();
    ovbase::connectors::set_soap_sender(previous_soap_);
    GLO::WEBRESETCODE = "";
    ovprint::set_mail_sender(nullptr);
    ovbase::set_procedure_finder(nullptr);
    driver_.reset();
    SessionTest::TearDown();
  }

  static std::mutex& asked_mutex() {
    static std::mutex m;
    return m;
  }
  static std::set<std::string>& asked() {
    static std::set<std::string> names;
    return names;
  }

  std::unique_ptr<Driver> driver_;
  std::shared_ptr<WalkMailSender> sender_;
  std::shared_ptr<WalkSoapSender> soap_;
  ovbase::connectors::SoapSender previous_soap_;
};

std::vector<DeclaredWindow> all_windows() {
  std::vector<DeclaredWindow> out;
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) out.insert(out.end(), l.windows.begin(), l.windows.end());
  return out;
}

// The registered window whose procedure `procedure` is, when it is of `kind`.
const DeclaredWindow* registered(rt::ui::Procedure procedure, DeclKind kind) {
  static const std::vector<DeclaredWindow> windows = all_windows();
  for (const DeclaredWindow& w : windows)
    if (procedure != nullptr && w.run == procedure && w.kind == kind) return &w;
  return nullptr;
}

// Whether a caller passes `argument` first to the window.
bool takes_first(const DeclaredWindow& w, std::string_view argument) {
  for (const std::vector<std::string>& call : rt::ui::calls_of(w))
    if ((call.empty() ? std::string_view() : std::string_view(call.front())) == argument) return true;
  return false;
}

// The same for a procedure that takes an argument, when it is of `kind` and takes `argument`.
const DeclaredWindow* registered(rt::ui::ArgumentProcedure procedure, std::string_view argument, DeclKind kind) {
  static const std::vector<DeclaredWindow> windows = all_windows();
  for (const DeclaredWindow& w : windows)
    if (procedure != nullptr && w.run_with == procedure && w.kind == kind &&
        ((w.arguments.empty() && w.calls.empty()) || takes_first(w, argument)))
      return &w;
  return nullptr;
}

// A list's declaration for a lookup that passes `argument`.
rt::ui::ListDecl list_of(const DeclaredWindow& w, std::string_view argument) {
  if (w.list != nullptr) return w.list(argument);
  const std::vector<std::string> call{std::string(argument)};
  return w.list_typed(rt::ui::Arguments(rt::ui::parameters_of(w), call));
}

// Whether a declaration names the registered procedure: exported names are in upper case, the
// name a window keeps its position under in mixed case (BROWSEBASIS, "BrowseBasis").
bool names(const DeclaredWindow& w, const std::string& procedure) { return rt::upper(procedure) == rt::upper(w.procedure); }

// A list's form called by a wrapper that passes arguments: a declared form of that name, or a
// procedure the program will have (whose buttons the list leaves off until it does).
bool declared_form_named(const std::string& name) {
  if (name.empty()) return false;
  static const std::vector<DeclaredWindow> windows = all_windows();
  for (const DeclaredWindow& w : windows)
    if (w.kind == DeclKind::Form && names(w, name)) return true;
  return ovlogic::find_procedure_entry(name) != nullptr;
}

// What is wrong with a declaration opened with `call`, one line per fault; built on the thread
// that runs it.
std::vector<std::string> faults(const DeclaredWindow& w, const std::vector<std::string>& call) {
  std::vector<std::string> out;
  auto fault = [&](const std::string& what) { out.push_back(what); };
  if (w.run == nullptr && w.run_with == nullptr && w.run_typed == nullptr && w.run_result == nullptr)
    fault("names no procedure");
  if (ovlogic::find_procedure_entry(w.procedure) == nullptr) {
    fault("is no procedure of the program");
    return out;
  }
  // Its parameters are the procedure's, and its callers pass as many arguments as it takes.
  const std::vector<rt::ui::Parameter> parameters = rt::ui::parameters_of(w);
  if (const std::string wrong = ovlogic::parameters_fault(w.procedure, parameters); !wrong.empty()) fault(wrong);
  if (const std::string wrong = ovlogic::call_fault(w.procedure, call.size()); !wrong.empty()) fault(wrong);
  // And it answers what the procedure answers.
  if (const std::string wrong = ovlogic::result_fault(w.procedure, w.result); !wrong.empty()) fault(wrong);
  if (const std::string wrong = rt::ui::result_declaration_fault(w); !wrong.empty()) fault(wrong);
  if (!rt::ui::count_fault(parameters, call.size()).empty()) return out;
  const rt::ui::Arguments arguments(parameters, call);
  const std::string argument = call.empty() ? std::string() : call.front();
  auto managers = [&](const rt::FileManager* access, const rt::RelationManager* relate) {
    if (access == nullptr || relate == nullptr) {
      fault("names no managers");
      return false;
    }
    if (&relate->file() != access) fault("its relation manager is not its file manager's");
    return true;
  };

  switch (w.kind) {
    case DeclKind::List: {
      if (w.list == nullptr && w.list_typed == nullptr) {
        fault("has no declaration");
        break;
      }
      const rt::ui::ListDecl b = w.list != nullptr ? w.list(argument) : w.list_typed(arguments);
      if (!names(w, b.procedure)) fault("declares " + b.procedure);
      if (!managers(b.access, b.relate)) break;
      const rt::Record& record = b.access->buffer();
      auto of_table = [&](const rt::FieldBase* field) { return field != nullptr && &field->record() == &record; };
      // A list that is only a lookup needs no form; every other list calls one.
      const bool lookup_only = w.requests == std::vector<Request>{Request::Select};
      if (b.form_with != nullptr) {
        // A lookup may add its rows through an entry wizard instead of a form.
        const DeclaredWindow* form = registered(b.form_with, b.argument, DeclKind::Form);
        if (form == nullptr) form = registered(b.form_with, b.argument, DeclKind::Wizard);
        if (form == nullptr)
          fault("calls no declared form with " + b.argument);
        else if (form->form_with != nullptr && form->form_with(rt::ui::Call{}, b.argument).access != b.access)
          fault("calls the form of another table");
      } else if (b.form_call) {
        // Its own call of the form, by name, with what the form hands back afterwards.
      } else if (const DeclaredWindow* form = registered(b.form, DeclKind::Form); form == nullptr) {
        if (!lookup_only || b.form != nullptr) fault("calls no declared form");
      } else if (form->form != nullptr && form->form(rt::ui::Call{}).access != b.access) {
        fault("calls the form of another table");
      }
      // A tab of rows of its own calls its own form.
      for (const rt::ui::SortOrder& o : b.orders) {
        if (o.form == nullptr) continue;
        const DeclaredWindow* form = registered(o.form, DeclKind::Form);
        if (form == nullptr) fault("tab " + o.tab + " calls no declared form");
        else if (form->form != nullptr && form->form(rt::ui::Call{}).access != b.access)
          fault("tab " + o.tab + " calls the form of another table");
      }
      if (b.print_options != nullptr && registered(b.print_options, DeclKind::PrintOptions) == nullptr)
        fault("prints through no declared print options window");
      if (b.print_options_with != nullptr &&
          registered(b.print_options_with, b.argument, DeclKind::PrintOptions) == nullptr)
        fault("prints through no declared print options window with " + b.argument);
      if (b.caption.empty() || b.select_caption.empty()) fault("lacks a caption");
      // A joined table's field shows the row that the join finds beside the list's own.
      auto of_join = [&](const rt::FieldBase* field) {
        for (const rt::ui::JoinDecl& j : b.joins)
          if (field != nullptr && j.table != nullptr && &field->record() == &j.table->buffer()) return true;
        return false;
      };
      for (const rt::ui::ColumnDecl& c : b.columns)
        if (c.field != nullptr ? !of_table(c.field) && !of_join(c.field) : c.value == nullptr && c.states.empty())
          fault("column " + c.header + " shows nothing of the table");
      // No sort order: the rows come in the file's order.
      for (const rt::ui::SortOrder& o : b.orders)
        if (o.key == nullptr || &o.key->record() != &record) fault("sort order " + o.tab + " is no key of the table");
      if (b.expired != nullptr && !of_table(b.expired)) fault("the expired flag is no field of the table");
      break;
    }
    case DeclKind::Form: {
      if (w.form == nullptr && w.form_with == nullptr && w.form_typed == nullptr) {
        fault("has no declaration");
        break;
      }
      // Declared as its first request opens it. A declaration that fails (a piece added to a
      // tab the form does not have) is a fault of the window.
      const rt::ui::Call request{.request = rt::ui::requests_of(w).front()};
      rt::ui::FormDecl f;
      try {
        f = w.form != nullptr        ? w.form(request)
            : w.form_with != nullptr ? w.form_with(request, argument)
                                     : w.form_typed(request, arguments);
      } catch (const std::logic_error& e) {
        fault(e.what());
        break;
      }
      if (!names(w, f.procedure)) fault("declares " + f.procedure);
      if (!managers(f.access, f.relate)) break;
      const rt::Record& record = f.access->buffer();
      if (f.tabs.empty()) fault("has no tab");
      for (const rt::ui::FormTab& tab : f.tabs) {
        for (const rt::ui::FormField& field : tab.fields) {
          if (field.kind == rt::ui::FormField::Kind::Button) {
            if (!field.accepted && field.name != f.save_and_stay_button) fault("button " + field.prompt + " does nothing");
            continue;
          }
          if (field.field == nullptr ? field.value == nullptr : &field.field->record() != &record)
            fault("field " + field.prompt + " is no field of the table");
          if (field.kind != rt::ui::FormField::Kind::Lookup) continue;
          // A lookup calls a declared list of the table it looks in, as written or as the
          // dictionary's relation and the table's registered lookup give it.
          rt::ui::FormLookup l;
          try {
            l = rt::ui::resolved_lookup(field);
          } catch (const std::logic_error& e) {
            fault(e.what());
            continue;
          }
          const DeclaredWindow* list = l.list_with != nullptr ? registered(l.list_with, l.argument, DeclKind::List)
                                                              : registered(l.list, DeclKind::List);
          if (list == nullptr || (list->list == nullptr && list->list_typed == nullptr)) {
            fault("lookup " + field.prompt + " calls no declared list");
          } else if (list_of(*list, l.argument).access != l.other) {
            fault("lookup " + field.prompt + " calls the list of another table");
          }
        }
        for (const rt::ui::FormChild& child : tab.lists)
          if (child.has_form() && (child.form == nullptr || registered(child.form, DeclKind::Form) == nullptr) &&
              !declared_form_named(child.form_name))
            fault("list " + child.name + " calls no declared form");
      }
      if (f.list && f.list().access != f.access) fault("its list shows another table");
      break;
    }
    case DeclKind::Document: {
      if (w.document == nullptr) {
        fault("has no declaration");
        break;
      }
      const rt::ui::DocumentDecl d = w.document(rt::ui::Call{.request = rt::ui::requests_of(w).front()});
      if (!names(w, d.header.procedure)) fault("declares " + d.header.procedure);
      for (const std::string& f : rt::ui::document_faults(d)) fault(f);
      break;
    }
    case DeclKind::PrintOptions: {
      if (w.print_options == nullptr && w.print_options_with == nullptr && w.print_options_typed == nullptr) {
        fault("has no declaration");
        break;
      }
      const rt::ui::PrintOptionsDecl p = w.print_options != nullptr        ? w.print_options()
                                         : w.print_options_with != nullptr ? w.print_options_with(argument)
                                                                           : w.print_options_typed(arguments);
      if (!names(w, p.procedure)) fault("declares " + p.procedure);
      if (!p.report) fault("runs no report");
      break;
    }
    case DeclKind::ListWith:
      // Opened with what its callers pass, or the walk opens no list.
      if ((w.run_with == nullptr && w.run_typed == nullptr && w.run_result == nullptr) ||
          (w.arguments.empty() && w.calls.empty()))
        fault("shows what its argument names, but has none to walk with");
      break;
    case DeclKind::Views: {
      if (w.views_typed == nullptr) {
        fault("has no declaration");
        break;
      }
      const rt::ui::ViewsDecl v = w.views_typed(arguments);
      if (!names(w, v.procedure)) fault("declares " + v.procedure);
      for (const std::string& f : rt::ui::views_faults(v)) fault(f);
      break;
    }
    // A settings form answers its callers as every declared window does (below).
    case DeclKind::Settings:
    case DeclKind::Process:
    case DeclKind::Wizard:
    case DeclKind::Window:
      break;
    // Run over rows of its own by the report walk (test_declared_reports.cpp).
    case DeclKind::Report:
      if (w.report == nullptr) fault("is a report without the rows to print it over");
      else if (w.report().tables.empty()) fault("is a report that reads no table");
      break;
  }
  return out;
}

// What is wrong with the registered lookups of the tables: each names a declared list of its
// table, which takes its argument, and a column of the table.
std::vector<std::string> lookup_faults() {
  std::vector<std::string> out;
  for (const rt::ui::TableLookup& l : rt::ui::table_lookups()) {
    const std::string what = "the lookup of " + l.table;
    const rt::RelationManager* table = rt::find_relation_manager(l.table);
    if (table == nullptr) {
      out.push_back(what + " names no table");
      continue;
    }
    if (!l.name.empty() && table->file().buffer().find(l.name) == nullptr) out.push_back(what + " shows no column " + l.name);
    const std::optional<DeclaredWindow> list = rt::ui::declared_window(l.list);
    if (!list || list->kind != DeclKind::List || list->list == nullptr) {
      out.push_back(what + " calls " + l.list + ", no declared list");
    } else if (list->run_with != nullptr && !list->arguments.empty() &&
               std::find(list->arguments.begin(), list->arguments.end(), l.argument) == list->arguments.end()) {
      out.push_back(what + " calls " + l.list + " with \"" + l.argument + "\", which it does not take");
    } else if (list->list(l.argument).access != &table->file()) {
      out.push_back(what + " calls the list of another table");
    }
  }
  return out;
}

// Windows that show at once more buttons and tabs than the letters of their texts can key
// (the relation form's frame holds eight buttons and twelve tabs before the buttons of the
// list on a tab; the ledger card's thirteen month tabs): to be laid out anew, fewer at once,
// before Alt and a letter reach all of them. A button there may lack a key; two on one letter
// are a fault there too.
bool crowded(std::string_view procedure) {
  return procedure == "UpdateRelatie" || procedure == "BrowseGrootboekkaart" || procedure == "BrowseGrootboekkaartMulti";
}

// What the walk holds against a window's keys.
std::vector<std::string> key_faults_of(const rt::ui::WindowSnapshot& s, std::string_view procedure) {
  std::vector<std::string> out = rt::ui::key_faults(s);
  if (crowded(procedure))
    std::erase_if(out, [](const std::string& f) { return f.ends_with(" has no key"); });
  return out;
}

// Reads every control the way the front end does; a control that cannot be read throws.
void read_every_control(const Screen& s, std::string_view procedure) {
  const auto snapshot = s.snapshot();
  ASSERT_NE(snapshot, nullptr);
  for (const rt::ui::Control& c : snapshot->controls) {
    if (c.name.empty()) continue;
    SCOPED_TRACE(c.name);
    (void)s.text(c.name);
    (void)s.value(c.name);
    (void)s.enabled(c.name);
    (void)s.hidden(c.name);
    (void)s.tooltip(c.name);
    // A list's rows and its columns (a document's grid shows those of its mode).
    if (c.kind == rt::ui::ControlKind::List) {
      (void)s.rows(c.name);
      (void)s.list(c.name).columns;
    }
  }
  // Every button and tab is reached by Alt and a letter, and no two that show at once by one.
  EXPECT_EQ(key_faults_of(*snapshot, procedure), std::vector<std::string>{});
}

TEST_F(DeclaredWindowsTest, EveryDeclaredWindowOfEveryLibraryNamesWhatExistsAndOpensInEachRequest) {
  std::vector<std::string> libraries;
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) libraries.push_back(l.library);
  EXPECT_EQ(libraries,
            (std::vector<std::string>{"Ovbase", "Ovpick", "Ovcodes", "Ovadmin", "Ovprint", "Ovtrade", "Ovmaster", "Ovledger"}));
  EXPECT_EQ(driver_->start("Opzoeken", [] { return lookup_faults(); }).result(), std::vector<std::string>{});

  for (const DeclaredWindow& w : all_windows()) {
    for (const std::vector<std::string>& call : rt::ui::calls_of(w)) {
      std::string shown_call;
      for (const std::string& a : call) shown_call += (shown_call.empty() ? "\"" : ", \"") + a + "\"";
      SCOPED_TRACE(w.procedure + "(" + shown_call + ")");
      auto checked = driver_->start("Declaraties", [&w, &call] { return faults(w, call); });
      const std::vector<std::string> found = checked.result();
      EXPECT_EQ(found, std::vector<std::string>{});
      const bool sound = found.empty();
      // A window called with a wrong number of arguments is not opened.
      if (!sound) continue;

      for (Request request : rt::ui::requests_of(w)) {
        SCOPED_TRACE("request " + std::to_string(static_cast<int>(request)));
        sender_->hold();
        soap_->hold();
        const std::size_t mailed = sender_->mails().size();
        const std::size_t soap_posts = soap_->posts();
        auto run = driver_->start(w.procedure, [&w, &call, request] {
          if (w.before != nullptr) w.before();
          return ovlogic::call_window([&] { rt::ui::run_declared(w, call); }, request);
        });
        Screen s = run.screen();
        // A message box here is a window that could not open (a table it cannot reach).
        EXPECT_NE(s.kind(), rt::ui::WindowKind::Message) << s.caption() << ": " << s.message().text;
        read_every_control(s, w.procedure);
        if (posts_as_it_opens(w)) {
          // Its one request went to the sender; once it is answered the window closes by
          // itself, and some tell the answer.
          EXPECT_TRUE(ovtest::eventually([&] { return soap_->posts() == soap_posts + 1; }));
          soap_->release();
          if (tells_the_answer(w)) {
            std::optional<Screen> told;
            EXPECT_TRUE(ovtest::eventually([&] {
              Screen next = run.screen();
              if (next.kind() != rt::ui::WindowKind::Message) return false;
              told = next;
              return true;
            }));
            if (told) told->answer(rt::MessageAnswer::Ok);
          }
          (void)run.result();
          EXPECT_EQ(soap_->posts(), soap_posts + 1);
          continue;
        }
        if (sends_as_it_opens(w)) {
          // Its one mail went to the sender; once it is answered the window closes by itself.
          sender_->release();
          EXPECT_EQ(run.result(), rt::ui::Response::Completed);
          const std::vector<std::string> mails = sender_->mails();
          ASSERT_EQ(mails.size(), mailed + 1);
          EXPECT_EQ(mails.back(), call.empty() ? std::string() : call.front());
          continue;
        }
        s.close();
        // A window written by hand, and a process, which runs rather than answers, may answer
        // otherwise than through the request globals.
        const rt::ui::Response response = run.result();
        if (w.kind != DeclKind::Window && w.kind != DeclKind::Process) {
          EXPECT_TRUE(response == rt::ui::Response::Completed || response == rt::ui::Response::Cancelled);
        }
      }
      EXPECT_EQ(shown(), std::vector<std::string>{});
    }
  }
  const std::scoped_lock lock(asked_mutex());
  for (const std::string& name : asked())
    EXPECT_NE(ovlogic::find_procedure_entry(name), nullptr) << "a window asks for " << name << ", which is no procedure";
}

// The walk holds every window to its procedure's parameters and result, and every caller's list
// of arguments to their number.
TEST_F(DeclaredWindowsTest, AWindowOfOtherParametersOrACallOfAnotherNumberOfArgumentsFailsTheWalk) {
  using rt::ui::ArgType;
  constexpr rt::ui::TypedProcedure nothing = [](const rt::ui::Arguments&) {};
  constexpr rt::ui::ResultProcedure one = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(1); };
  const struct {
    DeclaredWindow window;
    std::vector<std::string> call;
    std::vector<std::string> faults;
  } cases[] = {
      // Registered without the arguments its procedure takes (year and dimension).
      {{.procedure = "UpdateVerkoopDoel", .kind = DeclKind::Window, .run = [] {}}, {},
       {"UpdateVerkoopDoel has 0 parameters (0 to leave off), but takes 2 (0)", "UpdateVerkoopDoel takes 2 arguments, not 0"}},
      {{.procedure = "PresetRelatie", .kind = DeclKind::Window, .run_with = [](std::string_view) {}}, {"D"},
       {"PresetRelatie has 1 parameters (0 to leave off), but takes 2 (0)", "PresetRelatie takes 2 arguments, not 1"}},
      // Its last argument made optional where the procedure's is not.
      {{.procedure = "PresetRelatie", .kind = DeclKind::Window, .run_typed = nothing,
        .parameters = {{}, {.type = ArgType::Short, .optional = true}}},
       {"D", "0"}, {"PresetRelatie has 2 parameters (1 to leave off), but takes 2 (0)"}},
      // Called with one argument too few, and one too many.
      {{.procedure = "PresetRelatie", .kind = DeclKind::Window, .run_typed = nothing,
        .parameters = {{}, {.type = ArgType::Short}}},
       {"D"}, {"PresetRelatie takes 2 arguments, not 1"}},
      {{.procedure = "BrowseGroep", .kind = DeclKind::Window, .run_with = [](std::string_view) {}}, {"D", "C"},
       {"BrowseGroep takes 1 arguments, not 2"}},
      // A window that answers nothing where its procedure answers whether it signed on, one that
      // answers where its procedure does not, and one of another type.
      {{.procedure = "AANMELDEN", .kind = DeclKind::Window, .run = [] {}, .requests = {rt::ui::Request::None}}, {},
       {"AANMELDEN answers nothing, but the procedure answers BYTE"}},
      {{.procedure = "APPINFO", .kind = DeclKind::Window, .run_result = one, .result = ArgType::Byte,
        .requests = {rt::ui::Request::None}},
       {}, {"APPINFO answers BYTE, but the procedure answers nothing"}},
      {{.procedure = "AANMELDEN", .kind = DeclKind::Window, .run_result = one, .result = ArgType::Long,
        .requests = {rt::ui::Request::None}},
       {}, {"AANMELDEN answers LONG, but the procedure answers BYTE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults.front());
    auto checked = driver_->start("Declaraties", [&c] { return faults(c.window, c.call); });
    EXPECT_EQ(checked.result(), c.faults);
  }
}

}  // namespace
}  // namespace ovrim::testing
