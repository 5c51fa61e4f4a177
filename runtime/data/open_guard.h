#pragma once
// Opens tables for a stretch of work and closes, when the guard goes, exactly what it opened:
// a table the caller had open already stays open (the managers count their opens), and one
// that could not be opened is not closed. Where a caller works on the same table around the
// guard, the guard can also put the buffer, the current record and the reading position back.

#include <initializer_list>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/relation_manager.h"

namespace rt {

class OpenGuard {
public:
  // One table to open: through its file manager, or through its relation manager, which opens
  // the tables of its relations with it. A null entry counts as a table that cannot be opened
  // (a thread without that manager), without a message.
  class Table {
  public:
    Table(FileManager* file) : file_(file) {}
    Table(FileManager& file) : file_(&file) {}
    Table(RelationManager* relate) : relate_(relate) {}
    Table(RelationManager& relate) : relate_(&relate) {}

  private:
    friend class OpenGuard;
    FileManager* file_ = nullptr;
    RelationManager* relate_ = nullptr;
  };

  struct Options {
    // A table that cannot be opened shows its message (one, for the first that fails); else
    // the failure is silent and left to the caller.
    bool report = true;
    // Puts every table's buffer, current record and reading position back at the end, as
    // they were before the guard, also when a table could not be opened.
    bool keep_position = false;
  };

  // Opens the tables in order up to the first that cannot be opened; the rest are not tried.
  explicit OpenGuard(std::initializer_list<Table> tables) : OpenGuard(tables, Options{}) {}
  OpenGuard(std::initializer_list<Table> tables, Options options);
  explicit OpenGuard(Table table) : OpenGuard({table}, Options{}) {}
  OpenGuard(Table table, Options options) : OpenGuard({table}, options) {}
  ~OpenGuard();
  OpenGuard(const OpenGuard&) = delete;
  OpenGuard& operator=(const OpenGuard&) = delete;

  // Every table was opened.
  bool all_open() const { return complete_; }
  explicit operator bool() const { return complete_; }
  // This guard opened the table (given as the manager it was given as).
  bool has(const FileManager* file) const;
  bool has(const RelationManager* relate) const;

  // Leaves what the guard opened open when it goes, for a caller that hands the tables on to
  // the rest of the thread's life (a hold that closing would let go). Positions it was asked
  // to keep are still put back.
  void keep_open() { opened_.clear(); }

private:
  struct Saved {
    FileManager* file;
    FileManager::State state;
  };

  std::vector<Table> opened_;
  std::vector<Saved> saved_;
  bool complete_ = false;
};

}  // namespace rt
