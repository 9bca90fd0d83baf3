// The temporary record files of the log pass: message records with their end
// marker, file records, the session-cost rows under their six heading lines,
// and (with -MD) the mail detail records.  Every number is written in the
// default form; node fields and file names are whole, blank-filled to at
// least 15 and 12 characters (so records of short ones read as they always
// did).
//
// Text taken from a log line is written with its control characters (and,
// in the comma-separated files, its commas and double quotes) as blanks, so
// that no log content can split, shorten or shift a record when it is read
// back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/run/node_counters.h"

namespace tlvx {

/// Creates (emptying old copies) the message, file and cost files, and the
/// detail file when run.options.mailDetail; writes the cost heading RPT15..RPT20.
void CreateRecordFiles();

/// `node` and `fileName` are the record's fields, as WholeField makes them.
/// Both give the number the record's store filed the node under, or -1 when
/// the record went to the file.
int32_t WriteMessageRecord(std::string_view node, const NodeCounters& counts);
int32_t WriteFileRecord(std::string_view node, std::string_view fileName, int64_t bytesOut,
                        int64_t bytesIn, int64_t cps);
/// One cost row from the tokens of a session line: node (token 7), day,
/// month, time of day, session duration "HH:MM:SS" (token 9), and the cost;
/// handed to the record stage (record_stage.h), which writes it with
/// PutCostLine.  The same for a detail record and PutDetailRecord.
void WriteCostLine(std::string_view node, std::string_view day, std::string_view month,
                   std::string_view timeOfDay, std::string_view duration, double cost);
void WriteDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                       int64_t cpsOut, int64_t bytesIn, int64_t cpsIn);
void PutCostLine(std::string_view node, std::string_view day, std::string_view month,
                 std::string_view timeOfDay, std::string_view duration, double cost);
/// The same row put text by text and tabbed, as PutCostLine lays out any
/// row its one block cannot hold.
void PutCostLineByTabs(std::string_view node, std::string_view day, std::string_view month,
                       std::string_view timeOfDay, std::string_view duration, double cost);
void PutDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                     int64_t cpsOut, int64_t bytesIn, int64_t cpsIn);
/// The last line of the message file: fifteen bytes 254 and seven zeros.
void WriteEndMarker();

/// Writes out and closes every open record file; raises when that fails.
void CloseRecordFiles();
/// Closes every open record file without writing or raising (failure path).
void AbandonRecordFiles();

/// `text` cut or blank-filled to `width`, each control character (and, when
/// `commaSeparated`, each comma and double quote) turned into a blank.
void AppendCleanField(std::string& out, std::string_view text, size_t width, bool commaSeparated);
/// `text` whole, cleaned as in the comma-separated files, blank-filled to
/// at least `width`: a node or a file name of a record.
void AppendWholeField(std::string& out, std::string_view text, size_t width);
/// The field AppendWholeField would make of `text`: `text` itself when it
/// needs no cleaning or filling, else made in `scratch`.
std::string_view WholeField(std::string_view text, size_t width, std::string& scratch);
/// The same without a fixed width.
void AppendCleanText(std::string& out, std::string_view text, bool commaSeparated);

}  // namespace tlvx
