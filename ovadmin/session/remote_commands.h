#pragma once
// Requests to the data server besides reading and writing records, answered in text. They run
// on the calling thread's connection to the store of the server tables, which stays open for
// the thread's life; a request that cannot reach the server answers an empty text (the next
// one tries to connect again).
//
//   "RemoteCheckDir" (administration number): "OK" when every table of the administration
//     exists on the data server (those missing are made: a schema of the administration's
//     own on PostgreSQL, a database file in the administration's folder on the embedded
//     store); otherwise what went wrong.
//   "IPCHNAME" (table label, file name): the data server takes `file name` as the table of
//     that label for requests of this process; "OK", or why not. Only the names of
//     administration_files.h are taken, so that a name is built from numbers and fixed
//     prefixes only.
//
// A request the data server does not know answers an empty text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ovadmin {

std::string remote_execute(std::string_view procedure,
                           std::initializer_list<std::string_view> arguments = {});

// IPCHNAME with the table's label and file name; the answer is cut to 20 characters.
std::string remote_map_table(std::string_view label, std::string_view file_name);

// The file the data server takes for the table `label` after IPCHNAME; empty before.
std::string remote_table_name(std::string_view label);

}  // namespace ovadmin
