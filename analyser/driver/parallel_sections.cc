// Two threads between the log pass and Part III.  The mail side sorts the
// message records and, once the file records are sorted too, writes Part I
// and the mail detail straight into the report file, which is the place
// they have in it.  The main side sorts the file records and writes Part II
// into memory; when the mail side is finished (or Part II has filled
// kPartTwoHeld bytes, then it waits for it) the held bytes follow in the
// report file and the rest of Part II goes on behind them.  Only the main
// thread touches the console: the progress lines are shown where the
// single-thread run shows them, and the spinner steps of both sides are
// counted and shown in report order.
//
// A failure ends the run with what the single-thread run would have left:
// the first failure in that run's order wins (message sort, file sort,
// Part I and the detail, Part II), and no section is written that the
// single-thread run would not have reached.  That is why the mail side
// waits for the file sort before it writes anything.
#include "analyser/driver/parallel_sections.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "analyser/export/export_outputs.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/report_writer.h"
#include "analyser/report/section_progress.h"
#include "analyser/run/file_store.h"
#include "analyser/run/message_store.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/screens/console_screens.h"
#include "analyser/sort/file_sort.h"
#include "analyser/sort/message_sort.h"
#include "analyser/sort/sorts.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

// Part II held in memory at most while Part I is still being written; the
// bound keeps the memory the same whatever the number of file records.
// Behind a mail detail, which takes long to write and has blocks of its
// own in memory meanwhile, less is held.
constexpr size_t kPartTwoHeld = size_t{8} << 20;
constexpr size_t kPartTwoHeldBehindDetail = size_t{2} << 20;

size_t PartTwoHeld() { return run.options.mailDetail ? kPartTwoHeldBehindDetail : kPartTwoHeld; }

// After the hand-over Part II goes on to the report in pieces of this size.
constexpr size_t kPassOnSize = size_t{1} << 20;

// What the two sides tell each other.
struct Handshake {
  std::mutex mutex;
  std::condition_variable changed;
  bool messageSortDone = false;
  std::exception_ptr messageSortFailure;
  bool fileSortDone = false;
  bool fileSortFailed = false;
  std::atomic<bool> mailSideDone{false};
  std::exception_ptr mailSideFailure;  // Part I or the detail
  DeferredSpins spins;                 // the mail side's spinner steps
};

void SignalFileSort(Handshake& h, bool failed) {
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.fileSortDone) return;
    h.fileSortDone = true;
    h.fileSortFailed = failed;
  }
  h.changed.notify_all();
}

void MailSide(Handshake& h) {
  std::exception_ptr sortFailure;
  try {
    if (run.state.messageRecordsWritten) SortMessageRecordsSilently();
  } catch (...) {
    sortFailure = std::current_exception();
  }
  bool fileSortFailed = false;
  {
    std::unique_lock<std::mutex> lock(h.mutex);
    h.messageSortDone = true;
    h.messageSortFailure = sortFailure;
    h.changed.notify_all();
    if (sortFailure == nullptr) {
      h.changed.wait(lock, [&h] { return h.fileSortDone; });
      fileSortFailed = h.fileSortFailed;
    }
  }
  if (sortFailure == nullptr && !fileSortFailed) {
    DeferSectionSpins(&h.spins);
    try {
      WriteCallsAndMail();
      if (run.options.mailDetail && run.state.messageRecordsWritten) WriteMailDetail();
    } catch (...) {
      h.mailSideFailure = std::current_exception();
    }
    DeferSectionSpins(nullptr);
  }
  h.mailSideDone.store(true, std::memory_order_release);
}

// The main side's view of the run while Part II is written.
struct MainSide {
  Handshake& h;
  std::thread mail;
  TextSink partTwo;
  bool spilled = false;  // partTwo writes to a file of no name, not memory
  DeferredSpins spins;
  std::exception_ptr fileSortFailure;
  bool handedOver = false;
  bool failed = false;  // the hand-over found a failure: nothing more follows

  ~MainSide() {
    // Whatever ended this side early, the mail side must not wait for ever.
    SignalFileSort(h, true);
    if (mail.joinable()) mail.join();
  }
};

MainSide* active = nullptr;  // main thread only

void PassOn(MainSide& m) {
  if (m.spilled) {
    AppendSinkFile(reportSink, m.partTwo);
    // What follows is held in memory again, from the column reached.
    OpenMemorySink(m.partTwo);
    m.partTwo.column = reportSink.column;
    m.spilled = false;
    return;
  }
  if (m.partTwo.buffer.empty()) return;
  WriteText(reportSink, m.partTwo.buffer);
  m.partTwo.buffer.clear();
}

// Part II goes on into a file of no name beside the report once it has
// filled what it may hold, so that it need not wait for the mail side;
// the file is copied into the report at the hand-over.  False where the
// file system keeps no such files: then Part II waits.
bool Spill(MainSide& m) {
  if (m.spilled) return true;
  TextSink& sink = m.partTwo;
  std::string held = std::move(sink.buffer);
  if (!OpenUnnamedForWriting(sink, ".", reportSink.path)) {
    sink.buffer = std::move(held);
    return false;
  }
  m.spilled = true;
  WriteText(sink, held);
  return true;
}

// Waits for the mail side.  Then, in the single-thread run's order: a
// failed message sort ends the run before "Sorting II..." is shown, a
// failed file sort right after it, a failure of Part I or the detail
// after that.  Otherwise the spinner steps of both sides are shown in
// order and the held Part II follows the mail side's sections.  Returns
// the failure that ends the run, or nullptr.
std::exception_ptr HandOver(MainSide& m) {
  if (m.mail.joinable()) m.mail.join();
  m.handedOver = true;
  DeferSectionSpins(nullptr);
  m.failed = true;
  if (m.h.messageSortFailure != nullptr) return m.h.messageSortFailure;
  if (run.state.fileRecordsWritten) ProgressSortLine("Sorting II...");
  if (m.fileSortFailure != nullptr) return m.fileSortFailure;
  if (m.h.mailSideFailure != nullptr) return m.h.mailSideFailure;
  m.failed = false;
  ReplaySectionSpins(m.h.spins);
  ReplaySectionSpins(m.spins);
  PassOn(m);
  return nullptr;
}

void AfterPartTwoRow(TextSink& sink) {
  MainSide& m = *active;
  if (m.handedOver) {
    if (sink.buffer.size() >= kPassOnSize) PassOn(m);
    return;
  }
  if (!m.h.mailSideDone.load(std::memory_order_acquire) &&
      (m.spilled || sink.buffer.size() < PartTwoHeld() || Spill(m))) {
    return;
  }
  if (const std::exception_ptr failure = HandOver(m)) std::rethrow_exception(failure);
}

constexpr int64_t kMiB = int64_t{1} << 20;

// The bytes the message sort holds while it runs.
int64_t MessageSideBytes() {
  if (MessagesHeld()) return static_cast<int64_t>(HeldMessageCount()) * 28;
  // Grouped from the spilled file on 32-bit words (message_sort).
  if (run.state.messageRecordsWritten && run.options.holdRecords)
    return run.passTotals.messageRecordCount * 4 + 2 * kMiB;
  if (run.state.messageRecordsWritten) return run.passTotals.messageRecordCount * 8 + 13 * kMiB;
  return 0;
}

// Part II starts before the message sort is done only when the sort holds
// little: its records, the held Part II (PartTwoHeld()) and Part II's
// batches (kPartTwoBatches) then stay within half of the bound's 64 MiB,
// which leaves the rest of the run's memory its room.  Otherwise Part II
// waits, and the run's peak stays where the sorts alone put it.
constexpr int64_t kPartTwoBatches = 8 * kMiB;

bool PartTwoBesideMessageSort() {
  return MessageSideBytes() + static_cast<int64_t>(PartTwoHeld()) + kPartTwoBatches <= 32 * kMiB;
}

// Written straight into its file of no name (Spill), Part II holds only
// its batches and the file's buffer, so it may start beside a sort that
// holds more: the two then take at most 40 MiB.
bool SpilledPartTwoBesideMessageSort() {
  return MessageSideBytes() + kPartTwoBatches + kMiB <= 40 * kMiB;
}

void SortAndWriteInParallel() {
  // Asked before the mail side changes the message store.
  bool beside = PartTwoBesideMessageSort();
  const bool spilledBeside = !beside && SpilledPartTwoBesideMessageSort();
  Handshake h;
  if (run.state.messageRecordsWritten) ProgressSortLine("Sorting I...");
  MainSide m{h, {}, {}, false, {}, {}};
  m.mail = std::thread(MailSide, std::ref(h));

  try {
    if (run.state.fileRecordsWritten) SortFileRecordsSilently();
  } catch (...) {
    m.fileSortFailure = std::current_exception();
  }
  SignalFileSort(h, m.fileSortFailure != nullptr);
  if (m.fileSortFailure != nullptr) std::rethrow_exception(HandOver(m));
  // Part II goes into memory while the mail side writes (and sorts); what
  // it holds follows in the report once the mail side is done.
  OpenMemorySink(m.partTwo);
  if (spilledBeside) beside = Spill(m);
  if (!beside) {
    {
      std::unique_lock<std::mutex> lock(h.mutex);
      h.changed.wait(lock, [&h] { return h.messageSortDone; });
    }
    if (h.messageSortFailure != nullptr) std::rethrow_exception(HandOver(m));
  }

  active = &m;
  DeferSectionSpins(&m.spins);
  try {
    WriteFileTransfers(m.partTwo, AfterPartTwoRow);
  } catch (...) {
    DeferSectionSpins(nullptr);
    active = nullptr;
    // The single-thread run fails in the sorts or the mail side's sections
    // first, and then never starts Part II.
    if (!m.handedOver) {
      if (const std::exception_ptr failure = HandOver(m)) std::rethrow_exception(failure);
    }
    if (!m.failed) PassOn(m);
    throw;
  }
  DeferSectionSpins(nullptr);
  active = nullptr;
  if (!m.handedOver) {
    if (const std::exception_ptr failure = HandOver(m)) std::rethrow_exception(failure);
  }
  PassOn(m);
  WriteClosingSections();
}

// Side by side the two sorts hold their memory at the same time.  What
// they hold is known from the record counts: the message sort 28 bytes a
// held record (record, word, place), or 8 bytes a line and its copy window
// for the file; the file sort the file and 32 bytes a line (at most a
// line per 40 bytes); Part II PartTwoHeld() more.  Only when that stays
// within 64 MiB and 16 bytes a file record do they run side by side.
bool SortsFitSideBySide() {
  const int64_t messageSide = MessageSideBytes();
  int64_t fileBytes = 0;
  struct stat st {};
  if (run.state.fileRecordsWritten && ::stat(kFileTemp, &st) == 0) fileBytes = st.st_size;
  // Held file records are in memory already and merge in small buffers.
  const bool held = FilesHeld();
  if (held) fileBytes = 0;
  const int64_t fileLines = held ? HeldFileCount() : fileBytes / 40;
  const int64_t sortedLines = held ? 0 : fileLines;
  const int64_t together =
      messageSide + fileBytes + sortedLines * 32 + static_cast<int64_t>(PartTwoHeld());
  return together <= 64 * kMiB + 16 * fileLines;
}

}  // namespace

// The JSON and HTML outputs take the sections' rows in report order, which
// only the single-thread run gives them.
bool SectionsInParallel() {
  return run.options.internalSort && RunThreads() > 1 && !ExportsWanted() && SortsFitSideBySide();
}

void SortAndWriteSections() {
  if (SectionsInParallel()) {
    SortAndWriteInParallel();
    return;
  }
  RunSorts();
  WriteReportSections();
}

}  // namespace tlvx
