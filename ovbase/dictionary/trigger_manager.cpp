/*
 * Turns the file manager's change notifications for one table into calls of overridable before-
 * and after-hooks. Setup(buffer) registers two callbacks that share a Link; each checks that the
 * notification belongs to this manager, then passes an operation code to FunctionCalled or
 * FunctionDone, which pick the hook by the kind of operation. Both set operation_record_ around
 * the hook, so that OperationRecord() answers for the notification being handled.
 */
#include "ovbase/dictionary/trigger_manager.h"

#include <atomic>
#include <thread>

#include "runtime/data/field.h"
#include "runtime/data/file_manager.h"

namespace ovbase {

// What the registered hooks hold: they may be called on any thread that writes the table,
// and after-hooks may still be queued when the manager is gone, so they reach the manager
// only through this, and only on the thread and buffer it was set up for.
struct TriggerManager::Link {
  const rt::Record* buffer = nullptr;
  std::thread::id thread;
  std::atomic<TriggerManager*> owner{nullptr};
};

// insert_code (1), update_code (30) and delete_code (11) must stay in their groups here, or the
// file manager's notifications would reach the wrong hook or none.
TriggerOperation trigger_operation(int code) {
  switch (code) {
    case 1:
    case 4:
    case 51:
    case 59:
      return TriggerOperation::Insert;
    case 30:
    case 54:
    case 55:
      return TriggerOperation::Update;
    case 11:
      return TriggerOperation::Delete;
    case 10:
      return TriggerOperation::Create;
    case 15:
    case 16:
    case 17:
    case 24:
    case 31:
    case 53:
    case 66:
    case 67:
      return TriggerOperation::Read;
    default:
      return TriggerOperation::Other;
  }
}

namespace {

int code_of(rt::Change change) {
  switch (change) {
    case rt::Change::Insert: return TriggerManager::insert_code;
    case rt::Change::Update: return TriggerManager::update_code;
    case rt::Change::Delete: return TriggerManager::delete_code;
  }
  // 0 stands in no group of trigger_operation, so it becomes Other and runs no hook.
  return 0;
}

}  // namespace

// A virtual call in a constructor runs this class's own version, so a derived class's override of
// Setup() is not reached from here.
TriggerManager::TriggerManager() { Setup(); }

TriggerManager::TriggerManager(rt::Record& buffer) {
  Setup();
  Setup(buffer);
}

TriggerManager::~TriggerManager() {
  // Clearing owner makes callbacks that are still queued return early; their shared pointer keeps
  // the Link alive for that test. An id of 0 means that no hooks were registered.
  if (link_) link_->owner.store(nullptr);
  if (hooks_id_ != 0) rt::remove_change_hooks(hooks_id_);
}

void TriggerManager::Setup() {}

void TriggerManager::Setup(rt::Record& buffer) {
  if (File != nullptr) return;
  Buffer = &buffer;
  File = &buffer.def();
  // The link is filled in completely before add_change_hooks, because callbacks on other threads
  // read buffer and thread without a lock.
  link_ = std::make_shared<Link>();
  link_->buffer = &buffer;
  link_->thread = std::this_thread::get_id();
  link_->owner.store(this);

  rt::ChangeHooks hooks;
  hooks.before = [link = link_](rt::FileManager& manager, rt::Change change) {
    if (&manager.buffer() != link->buffer) return;  // another thread's buffer
    TriggerManager* owner = link->owner.load();
    if (owner == nullptr) return;
    TriggerParams params;
    owner->FunctionCalled(code_of(change), params);
  };
  hooks.after = [link = link_](rt::Change change, const rt::Record& written) {
    if (std::this_thread::get_id() != link->thread) return;
    TriggerManager* owner = link->owner.load();
    if (owner == nullptr) return;
    TriggerParams params;
    params.record = &written;
    owner->FunctionDone(code_of(change), params);
  };
  hooks_id_ = rt::add_change_hooks(File->label(), std::move(hooks));
}

bool TriggerManager::FunctionCalled(int operation, TriggerParams& params) {
  // During a view nothing is dispatched and params stays untouched. The notification that opens
  // the view still runs its own hook, since InView is set only after this test.
  if (InView) return true;
  StopOperation = params.stop;
  if (params.view) InView = true;
  bool result = true;
  const rt::Record* outer = operation_record_;  // a hook may itself write to the table
  operation_record_ = Buffer;
  switch (trigger_operation(operation)) {
    case TriggerOperation::Insert: result = PreInsert(); break;
    case TriggerOperation::Update: result = PreUpdate(); break;
    case TriggerOperation::Delete: result = PreDelete(); break;
    case TriggerOperation::Create: result = PreCreate(); break;
    case TriggerOperation::Read: result = PreFetch(params.key, params.text); break;
    case TriggerOperation::Other: break;
  }
  operation_record_ = outer;
  params.stop = StopOperation;
  return result;
}

bool TriggerManager::FunctionDone(int operation, TriggerParams& params) {
  if (InView) {
    if (!params.view) return true;
    InView = false;  // the view operation itself has ended
  }
  const TriggerOperation kind = trigger_operation(operation);
  const rt::Record* record = params.record != nullptr ? params.record : Buffer;
  // Cloned before the hook runs, so in PostFetch PreviousBuffer already holds the record just
  // read, not the one before it.
  if (kind == TriggerOperation::Read && SavePreviousBuffer && record != nullptr)
    PreviousBuffer = record->clone();
  bool result = true;
  // If an after-hook for record A writes through Buffer, the nested before-call points
  // operation_record_ at Buffer; putting the outer pointer back makes OperationRecord() answer A
  // again.
  const rt::Record* outer = operation_record_;
  operation_record_ = record;
  switch (kind) {
    case TriggerOperation::Insert: result = PostInsert(); break;
    case TriggerOperation::Update: result = PostUpdate(); break;
    case TriggerOperation::Delete: result = PostDelete(); break;
    case TriggerOperation::Create: result = PostCreate(); break;
    case TriggerOperation::Read: result = PostFetch(params.key, params.text); break;
    case TriggerOperation::Other: break;
  }
  operation_record_ = outer;
  return result;
}

const rt::Record* TriggerManager::OperationRecord() const {
  return operation_record_ != nullptr ? operation_record_ : Buffer;
}

bool TriggerManager::PreDelete() { return true; }
bool TriggerManager::PostDelete() { return true; }
bool TriggerManager::PreInsert() { return true; }
bool TriggerManager::PostInsert() { return true; }
bool TriggerManager::PreUpdate() { return true; }
bool TriggerManager::PostUpdate() { return true; }
bool TriggerManager::PreFetch(const rt::Key*, std::string_view) { return true; }
bool TriggerManager::PostFetch(const rt::Key*, std::string_view) { return true; }
bool TriggerManager::PreCreate() { return true; }
bool TriggerManager::PostCreate() { return true; }

}  // namespace ovbase
