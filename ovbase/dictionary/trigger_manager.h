#pragma once
// Before- and after-hooks around the operations on one table, for a derived class to
// override. The notifications arrive through FunctionCalled (before) and FunctionDone
// (after) with an operation code and a parameter block; they are dispatched by the kind of
// operation the code stands for.
//
// Set up on a record buffer, the manager takes the file manager's change notifications of
// that buffer's table on the buffer's thread: inserts, updates and deletes. Two things follow
// from how the file manager notifies:
// - a before-hook cannot stop a write: the file manager asks its hooks no permission, so the
//   stop flag a hook sets is not acted on;
// - the after-hooks run when the write is kept (at the commit of its outermost transaction)
//   and not at all for a write that is rolled back. They see the record as it was written
//   (as it was, for a delete) through OperationRecord(); the buffer may hold another by then.
// Reads and the creation of the file are not notified by the file manager; their hooks run
// only for notifications handed to FunctionCalled and FunctionDone directly.

#include <memory>
#include <string_view>

namespace rt {
class Key;
class Record;
struct TableDef;
}  // namespace rt

namespace ovbase {

// The parameter block of one notification.
struct TriggerParams {
  bool stop = false;  // the operation's stop flag; a before-hook sets it to stop it
  bool view = false;  // the notification belongs to a view operation
  const rt::Key* key = nullptr;  // reads: the key read by
  std::string_view text;         // reads: the operation's text argument
  const rt::Record* record = nullptr;  // after: the record as read or written (else Buffer)
};

enum class TriggerOperation { Other, Insert, Update, Delete, Create, Read };
// The kind of operation an operation code stands for.
TriggerOperation trigger_operation(int code);

class TriggerManager {
public:
  // The codes the file manager's notifications are handed over with.
  static constexpr int insert_code = 1;
  static constexpr int update_code = 30;
  static constexpr int delete_code = 11;

  // Calls Setup(); a derived class sets itself up on its table with Setup(buffer).
  TriggerManager();
  // Calls Setup() and then Setup(buffer).
  explicit TriggerManager(rt::Record& buffer);
  virtual ~TriggerManager();
  TriggerManager(const TriggerManager&) = delete;
  TriggerManager& operator=(const TriggerManager&) = delete;

  rt::Record* Buffer = nullptr;
  const rt::TableDef* File = nullptr;
  std::unique_ptr<rt::Record> PreviousBuffer;  // the record as last read, when kept
  bool SavePreviousBuffer = false;
  bool InView = false;  // a view operation is in progress on the table
  bool StopOperation = false;

  // True lets the operation go on: the before-hook's result (true for other codes and while
  // a view operation is in progress).
  virtual bool FunctionCalled(int operation, TriggerParams& params);
  virtual bool FunctionDone(int operation, TriggerParams& params);
  virtual void Setup();
  // When no table is set yet: the buffer and its table, and the file manager's notifications
  // of that table on this thread from now on.
  virtual void Setup(rt::Record& buffer);
  virtual bool PreDelete();
  virtual bool PostDelete();
  virtual bool PreInsert();
  virtual bool PostInsert();
  virtual bool PreUpdate();
  virtual bool PostUpdate();
  virtual bool PreFetch(const rt::Key* key, std::string_view text);
  virtual bool PostFetch(const rt::Key* key, std::string_view text);
  virtual bool PreCreate();
  virtual bool PostCreate();

protected:
  // The record of the notification being handled: in an after-hook the record the block
  // names (as written or read), otherwise the buffer. Only valid inside a hook.
  const rt::Record* OperationRecord() const;

private:
  struct Link;
  std::shared_ptr<Link> link_;
  int hooks_id_ = 0;
  const rt::Record* operation_record_ = nullptr;
};

}  // namespace ovbase
