// SPDX-License-Identifier: GPL-3.0-or-later
// The production record: every production run and every bench Write,
// Verify and Restore as one row (when, where, which pager, which bytes, how
// it ended), and the guard that lets a serial number be programmed once.
// By default an SQLite file beside the daily logs; a PostgreSQL server when
// the stations of a line share one record. The guard is a row per serial
// number taken with INSERT ... ON CONFLICT DO NOTHING, so two stations that
// scan the same number at the same moment cannot both get it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zt310::record {

inline constexpr const char* kRecordFileName = "production.sqlite";
// The schema this program writes; an older record is upgraded on first use.
inline constexpr int kSchemaVersion = 1;
// The result text of a pager programmed right.
inline constexpr const char* kProgrammedResult = "Write Success !";
// A reservation older than this is taken to be left by a run that died.
inline constexpr int kStaleReservationSeconds = 600;

// How a row ended, for the yield: good (programmed or checked), failed (the
// transfer ran and failed), refused (stopped before anything was written).
enum class Outcome { Good, Failed, Refused };
const char* OutcomeName(Outcome outcome);

struct Row {
  std::string utcTime;    // 2026-12-11T16:30:05.123Z
  std::string localTime;  // 2026-12-11T17:30:05.123+01:00
  std::string station;
  std::string port;
  int cradle = 1;
  std::string serial;
  std::string firmware;   // "FirmVer. 1.3.0", empty when not read
  std::string operation;  // produce, write, verify, restore
  std::string result;     // "Write Success !", or the refusal or failure text
  Outcome outcome = Outcome::Refused;
  std::int64_t durationMs = 0;
  std::string fileName;
  std::string imageSha256;  // of the 512 bytes written, serial-number block blanked
  std::string toolVersion;
  bool repeat = false;  // programmed again with --allow-repeat
};

// The current moment in both forms of a row.
void StampNow(Row& row);
// The version of this program, as rows carry it.
std::string ToolVersion();
// The host name: the station when none is given.
std::string DefaultStation();

struct HistoryFilter {
  std::string serial;   // empty: every serial number
  std::string since;    // a date (local midnight) or date-time; empty: all
  std::string station;  // empty: every station
};

// Who holds a serial number: the station, cradle, port and time of the
// run that programmed it (or is programming it now).
struct Holder {
  bool programmed = false;  // false: a run is programming it right now
  std::string utcTime;
  std::string localTime;
  std::string station;
  std::string port;
  int cradle = 1;
};

struct Reservation {
  enum class Status { Reserved, AlreadyProgrammed, InProgress, Unreachable };
  Status status = Status::Unreachable;
  bool repeat = false;           // reserved over an earlier "Write Success !" (--allow-repeat)
  std::optional<Holder> holder;  // AlreadyProgrammed, InProgress, and a repeat
  std::string error;             // Unreachable
  std::string token;             // Reserved: what Finish and Release name
};

// Where the record is: "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB" (with
// ?host=/socket/folder for a local socket) or the path of an SQLite file.
struct Location {
  bool postgres = false;
  std::string sqlitePath;
  std::string host, user, password, database;
  int port = -1;
  // The database as messages name it, never with its password.
  std::string Describe() const;
};
std::optional<Location> ParseLocation(const std::string& text, std::string* error);
// The record beside the daily logs of folder.
Location RecordInFolder(const std::filesystem::path& folder);

class ProductionRecord {
 public:
  enum class Mode { CreateOrUpgrade, ReadOnly };
  // Connects, then creates or upgrades the schema (CreateOrUpgrade) or only
  // checks it (ReadOnly, which never makes a file). Nothing, with the reason
  // naming the database, when it cannot be reached or used.
  static std::unique_ptr<ProductionRecord> Open(const Location& location, Mode mode, std::string* error);
  ~ProductionRecord();
  ProductionRecord(const ProductionRecord&) = delete;
  ProductionRecord& operator=(const ProductionRecord&) = delete;

  const Location& location() const { return location_; }
  std::string Describe() const { return location_.Describe(); }

  // Takes the serial number for one run, before anything is sent.
  Reservation Reserve(const std::string& serial, const Row& who, bool allowRepeat);
  // The run is over: its row is added, and the reservation becomes the
  // serial number's "programmed" mark when row.result is "Write Success !"
  // or is given back otherwise. False, with the reason, when the record
  // could not take it.
  bool Finish(const Reservation& reservation, const Row& row, std::string* error);
  // A row without a reservation (a bench operation, a refusal).
  bool Add(const Row& row, std::string* error);

  // Newest first.
  std::optional<std::vector<Row>> History(const HistoryFilter& filter, std::string* error);
  // The last "Write Success !" of this serial number, when any.
  std::optional<Row> LastProgrammed(const std::string& serial, std::string* error);

 private:
  ProductionRecord(Location location, std::string connection);
  bool Prepare(Mode mode, std::string* error);
  bool InsertRow(const Row& row, std::string* error);

  Location location_;
  std::string connection_;
};

// "programmed on 2026-12-11 17:30:05 at station line-2, cradle 1 (ttyUSB0)"
std::string DescribeHolder(const Holder& holder);

}  // namespace zt310::record
