// The lines of a binkd log one kind at a time: which records and counts
// each leaves, the wordings of older binkd versions, the lines that must
// not count (a remote's own texts, transfers that moved nothing, lines cut
// short), and sessions whose lines interleave or run across two logs.
#include "analyser/logpass/binkd_events.h"

#include <gtest/gtest.h>

#include "analyser/logpass/binkd_parse.h"
#include "analyser/logpass/binkd_sessions.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

/// A binkd line: mark, stamp, "[pid]", message.
std::string K(char mark, int pid, const std::string& message,
              const std::string& time = "08:05:12") {
  // The mark is the log level and takes part in the test: the same message counts under one mark
  // and is ignored under another. The date is fixed, so only the time can differ between lines. A
  // pid too long for int cannot pass through here, which is why the row with eighteen digits
  // spells its lines out.
  return std::string(1, mark) + " 14 Mar " + time + " [" + std::to_string(pid) + "] " + message;
}

/// The message record of a node: the address blank-filled, then the counts.
std::string M(const std::string& node, const std::string& counts) { return N(node) + counts; }

// The seven counts are calls, sessions connected, incoming sessions, mail bytes sent, mail bytes
// received, seconds sending and seconds receiving. This all-zero record is what a call leaves when
// its session ended without counting as connected, for example after the remote said it was busy.
const std::string kNoCounts = ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ";
// A call is recorded on its own as soon as its line is read. The record written when the session
// ends therefore has 0 calls, and the two together count the call once.
const std::string kCall = ", 1 , 0 , 0 , 0 , 0 , 0 , 0 ";

// One log and everything it must leave behind. The rows fill the fields by position, and most stop
// after files, which leaves both counters at 0: a row that expects no password errors or nuisance
// callers still checks for them.
struct BinkdCase {
  const char* what;
  Lines log;
  // The order is part of the expectation: a call record stands where its call line was, a session
  // record where the session ended. Two sessions that overlap therefore appear in the order they
  // finish.
  Lines messages;  // without the end marker
  // After the node come the name in upper case, filled with blanks to twelve characters but never
  // cut, then bytes sent, bytes received and the CPS rounded half to even. A rate of 2.50 becomes
  // 2, and 3.50 becomes 4.
  Lines files;
  // The row that expects 3 counts the caller's incorrect password and the two "rerror" lines that
  // name a password in any case. "Security violation", an unexpected password and inconsistent
  // settings add nothing.
  int64_t passwordErrors = 0;
  // In the row that expects 2, pid 11 never gave an address and counts, pid 12 was turned away by
  // us with "too many servers" and does not, and pid 13 counts although its log holds nothing but
  // the done line.
  int64_t nuisanceCallers = 0;
};

// In the outgoing session the packets sent are 2384 and 1210 bytes, together 3594, and take
// 2384/2384 + 1210/605 = 3 seconds. The packet received is 73411 bytes at a rounded 8157 CPS,
// which gives 9. The zip and the nodediff go to the file records and stay out of these sums.
// Seconds are worked out for each transfer from the rounded rate: 5 bytes at 2.50 CPS are 5/2,
// rounded to 2, and 7 bytes at 3.50 are 7/4, also 2, so that row expects 4.
const BinkdCase kLineKinds[] = {
    {"a call that never connects leaves its call record alone",
     {K('+', 7, "call to 2:5099/31@fidonet"), K(' ', 7, "trying bbs.example.org [203.0.113.5]..."),
      K('?', 7, "connection to 2:5099/31@fidonet failed: Connection refused"),
      K('+', 8, "call to 1:229/426@fidonet"),
      K('+', 8, "getaddrinfo failed: Name or service not known (-2)")},
     {M("2:5099/31", kCall), M("1:229/426", kCall)},
     {}},
    {"node: domain dropped, point kept, point 0 dropped, a long one whole",
     {K('+', 1, "call to 2:5099/77.3@fidonet"), K('+', 2, "call to 2:5099/10.0@fidonet"),
      K('+', 3, "call to 2:50200/11111.12@fidonet"), K('+', 4, "call to 21:1/0@fsxnet")},
     {M("2:5099/77.3", kCall), M("2:5099/10", kCall), "2:50200/11111.12" + kCall,
      M("21:1/0", kCall)},
     {}},
    {"outgoing session: mail by the name it travels under, a file, the session record",
     {K('+', 5, "call to 2:5099/10@fidonet"),
      K('+', 5, "outgoing session with hub.example.net:24554 [192.0.2.10]"),
      K('+', 5, "addr: 2:5099/10@fidonet"), K('+', 5, "addr: 2:5099/0@fidonet"),
      K('+', 5, "sending /outb/13eb000a.out as 6a3f09c1.pkt (2384)"),
      K('+', 5, "sent: /outb/13eb000a.out (2384, 2384.00 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "sending /outb/13eb0000.out as 3c1d7e22.pkt (1210)"),
      K('+', 5, "sent: /outb/13eb0000.out (1210, 605.00 CPS, 2:5099/0@fidonet)"),
      K('+', 5, "rcvd: 13eb0001.tu1 (73411, 8156.78 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "sending /home/ftn/files/logtool2.zip as logtool2.zip (120000)"),
      K('+', 5, "sent: /home/ftn/files/logtool2.zip (120000, 8000.00 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "rcvd: nodediff.z52 (131072, 6553.60 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "done (to 2:5099/10@fidonet, OK, S/R: 3/2 (123594/204483 bytes))")},
     {M("2:5099/10", kCall), M("2:5099/10", ", 0 , 1 , 0 , 3594 , 73411 , 3 , 9 ")},
     {M("2:5099/10", ",LOGTOOL2.ZIP, 120000 , 0 , 8000 "),
      M("2:5099/10", ",NODEDIFF.Z52, 0 , 131072 , 6554 ")}},
    {"the remote busy: connected 0; a failed session after a connect: connected 1",
     {K('+', 5, "call to 2:5099/20@fidonet"), K('+', 5, "addr: 2:5099/20@fidonet"),
      K('?', 5, "got M_BSY: Too many servers"),
      K('+', 5, "done (to 2:5099/20@fidonet, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 6, "call to 2:5099/21@fidonet"), K('?', 6, "timeout!"),
      K('+', 6, "done (to 2:5099/21@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/20", kCall), M("2:5099/20", kNoCounts), M("2:5099/21", kCall),
      M("2:5099/21", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ")},
     {}},
    {"incoming session: the first accepted address names it, the done line decides",
     {K('-', 3100, "incoming from 198.51.100.23 (50214)"),
      K('+', 9, "incoming session with 198.51.100.23"),
      K('+', 9, "addr: 2:5099/70@fidonet (n/a or busy)"), K('+', 9, "addr: 2:5099/77.3@fidonet"),
      K('+', 9, "addr: 2:5099/78@fidonet"),
      K('+', 9, "rcvd: 4c2b19f0.pkt (1893, 1893.00 CPS, 2:5099/77.3@fidonet)"),
      K('+', 9, "rcvd: readme.txt (100, 100.00 CPS, 2:5099/77.3@fidonet)"),
      K('+', 9, "done (from 2:5099/77.3@fidonet, OK, S/R: 0/2 (0/1993 bytes))")},
     {M("2:5099/77.3", ", 0 , 1 , 1 , 0 , 1893 , 0 , 1 ")},
     {M("2:5099/77.3", ",README.TXT  , 0 , 100 , 100 ")}},
    {"an address accepted by the other IP check names the caller too",
     {K('+', 9, "incoming session with 2001:db8::17"),
      K('+', 9, "addr: 2:5099/5@fidonet (remote IP unchecked)"),
      K('+', 9, "rcvd: a.zip (10, 10.00 CPS, 2:5099/5@fidonet)"),
      K('+', 10, "incoming session with 192.0.2.1"),
      K('+', 10, "addr: 2:5099/6@fidonet (not from allowed remote IP, disabled)"),
      K('+', 10, "rcvd: b.zip (10, 10.00 CPS, 2:5099/6@fidonet)")},
     {},
     {M("2:5099/5", ",A.ZIP       , 0 , 10 , 10 "), M("Unknown", ",B.ZIP       , 0 , 10 , 10 ")}},
    {"a caller that never gave an address is a nuisance, unless we refused it",
     {K('+', 11, "incoming session with 203.0.113.200"),
      K('?', 11, "recv: connection closed by foreign host"),
      K('+', 11, "done (?, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 12, "incoming session with 203.0.113.201"), K('?', 12, "too many servers"),
      K('+', 12, "done (?, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 13, "done (?, failed, S/R: 0/0 (0/0 bytes))")},
     {},
     {},
     0,
     2},
    {"password errors: a caller's wrong password, a remote's refusal naming a password",
     {K('?', 1, "`CRAM-MD5-0a9b8c7d6e5f40312233445566778899': incorrect password"),
      K('?', 2, "rerror: Bad password"), K('?', 3, "rerror: Incorrect PASSWORD for 2:1/1"),
      K('?', 4, "rerror: Security violation"),
      K('?', 5, "unexpected password from the remote: `secret'"),
      K('?', 6, "inconsistent pwd settings for this node"),
      K('+', 7, "pwd protected session (MD5)")},
     {},
     {},
     3},
    {"lines that move no counted bytes",
     {K('+', 5, "incoming session with 192.0.2.5"), K('+', 5, "addr: 2:5099/5@fidonet"),
      K('+', 5, "sending /files/pics2024.zip as pics2024.zip (5242880)"),
      K('+', 5, "pics2024.zip skipped by remote"), K('+', 5, "remote already has a.zip"),
      K('+', 5, "sending logtool2.zip from 40000"), K('+', 5, "have 65536 byte(s) of nodediff.z52"),
      K('-', 5, "receiving nodediff.z52 (131072 byte(s), off 65536)"),
      K('+', 5, "already have tx04f2a1.tic (/inb/tx04f2a1.tic, 812 byte(s))"),
      K('?', 5, "skipping holiday\\x20video.mkv (non-destructive, 734003200 byte(s), mask *.mkv)"),
      K('?', 5, "receiving of big.iso interrupted at 1024"), K('?', 5, "send: Broken pipe"),
      K('?', 5, "rcvd 12 extra bytes!"), K('-', 5, "skip empty pkt /outb/x.pkt, 0 bytes"),
      K(' ', 5, "Compressed 100 bytes to 50 for x.pkt, ratio 50.0%"),
      K('+', 5, "done (from 2:5099/5@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/5", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {}},
    {"a transfer line cut short or of another shape is ignored",
     {K('+', 5, "call to 1:1/1"),
      K('+', 5, "sent: /home/a/very/long/path/that/binkd/cut/at/its/line/limit (1000, 10"),
      K('+', 5, "sent: /outb/x.zip (1000, 10.00 CPS)"),
      K('+', 5, "sent: /outb/x.zip (1000, 10.00, 1:1/1@fidonet)"),
      K('+', 5, "sent: /outb/x.zip (10k, 10.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sent: /outb/x.zip (1000, 10.00 CPS, 1:1/1@fidonet, extra)"),
      K('+', 5, "rcvd: (1000, 10.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "done (to 1:1/1, OK, S/R: 0/0 (0/0 bytes)"),
      K('+', 5, "done (to 1:1/1, maybe, S/R: 0/0 (0/0 bytes))"),
      K('+', 5, "done (1:1/1, OK, S/R: 0/0 (0/0 bytes))")},
     {M("1:1/1", kCall)},
     {}},
    {"paths with blanks, \" as \" and \" (\" are cut from the right",
     {K('+', 5, "call to 1:1/1"),
      K('+', 5, "sending /home/my files (old)/a as b.zip as a\\x20as\\x20b.zip (700)"),
      K('+', 5, "sent: /home/my files (old)/a as b.zip (700, 70.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "done (to 1:1/1, OK, S/R: 1/0 (700/0 bytes))")},
     {M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ")},
     {M("1:1/1", ",A AS B.ZIP  , 700 , 0 , 70 ")}},
    {"without its sending line a file is judged by its path; IU is netmail",
     {K('+', 5, "call to 1:1/1"),
      K('+', 5, "sent: /outb/13eb004d.pnt/00000003.iut (640, 640.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sent: /outb/00000003.hut (100, 100.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sent: /tmp/pkt.bin (50, 50.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sending /tmp/pkt.bin as 0a0b0c0d.pkt (50)"),
      K('+', 5, "sent: /tmp/pkt.bin (50, 50.00 CPS, 1:1/1@fidonet)"),
      K('-', 5, "sending /tmp/old.bin as 0a0b0c0e.pkt (30)"),
      K('+', 5, "sent: /tmp/old.bin (30, 30.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "done (to 1:1/1, OK, S/R: 4/0 (870/0 bytes))")},
     {M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 820 , 0 , 4 , 0 ")},
     {M("1:1/1", ",PKT.BIN     , 50 , 0 , 50 ")}},
    {"CPS rounds half to even, and so do the seconds; CPS 0 gives no seconds",
     {K('+', 5, "call to 1:1/1"), K('+', 5, "sent: /outb/1.out (5, 2.50 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sent: /outb/2.out (7, 3.50 CPS, 1:1/1@fidonet)"),
      K('+', 5, "rcvd: 3.pkt (0, 0.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "rcvd: 4.pkt (9, 0.40 CPS, 1:1/1@fidonet)"),
      K('+', 5, "rcvd: a.zip (7, 3.50 CPS, 1:1/1@fidonet)"),
      K('+', 5, "done (to 1:1/1, OK, S/R: 2/3 (12/16 bytes))")},
     {M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 12 , 9 , 4 , 0 ")},
     {M("1:1/1", ",A.ZIP       , 0 , 7 , 4 ")}},
    {"sizes past 4 GB are kept, and held at 2^53",
     {K('+', 5, "call to 1:1/1"),
      K('+', 5, "sent: /iso/big.iso (5000000000, 1000000.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "sent: /outb/1.out (99999999999999999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "done (to 1:1/1, OK, S/R: 2/0 (0/0 bytes))")},
     {M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 9007199254740992 , 0 , 9007199254740992 , 0 ")},
     {M("1:1/1", ",BIG.ISO     , 5000000000 , 0 , 1000000 ")}},
    {"a log that starts inside a session: transfers under their line's address, the done line "
     "counts",
     {K('+', 5, "rcvd: 0000f3a1.pkt (5120, 5120.00 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "rcvd: files.bbs (10, 10.00 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "done (to 2:5099/10@fidonet, OK, S/R: 0/2 (0/5130 bytes))"),
      K('?', 6, "got M_BSY: busy"),
      K('+', 6, "done (to 2:5099/11@fidonet, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 7, "done (from 2:5099/12@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/10", ", 1 , 1 , 0 , 0 , 5120 , 0 , 1 "), M("2:5099/11", kCall),
      M("2:5099/12", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {M("2:5099/10", ",FILES.BBS   , 0 , 10 , 10 ")}},
    {"a new start on a pid ends the old state as a failed session with what it gathered",
     {K('+', 5, "call to 1:1/1"), K('+', 5, "rcvd: 1.pkt (100, 100.00 CPS, 1:1/1@fidonet)"),
      K('+', 5, "call to 1:1/2"), K('+', 5, "outgoing session with 192.0.2.2:24554"),
      K('+', 5, "rcvd: 2.pkt (50, 50.00 CPS, 1:1/2@fidonet)"),
      K('+', 5, "incoming session with 192.0.2.9"), K('+', 5, "addr: 1:1/3@fidonet"),
      K('+', 5, "sent: /outb/3.out (30, 30.00 CPS, 1:1/3@fidonet)"),
      K('+', 5, "incoming session with 192.0.2.10"), K('+', 5, "incoming session with 192.0.2.11"),
      K('+', 5, "addr: 1:1/4@fidonet"),
      K('+', 5, "done (from 1:1/4@fidonet, OK, S/R: 0/0 (0/0 bytes))")},
     {M("1:1/1", kCall), M("1:1/1", ", 0 , 0 , 0 , 0 , 100 , 0 , 1 "), M("1:1/2", kCall),
      M("1:1/2", ", 0 , 1 , 0 , 0 , 50 , 0 , 1 "), M("1:1/3", ", 0 , 1 , 1 , 30 , 0 , 1 , 0 "),
      M("1:1/4", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {}},
    {"a killed session process ends its state as a failed session; the manager's stays",
     {K('+', 5, "call to 2:5099/77@fidonet"),
      K('+', 5, "outgoing session with 192.0.2.77:24554"),
      K('+', 5, "sent: /outb/13eb004d.out (4096, 4096.00 CPS, 2:5099/77@fidonet)"),
      K('+', 5, "sent: /files/a.zip (100, 100.00 CPS, 2:5099/77@fidonet)"),
      K('+', 6, "call to 2:5099/20@fidonet"),
      K('+', 6, "outgoing session with 192.0.2.20:24554"),
      K('?', 6, "got M_BSY: Too many servers"),
      K('+', 7, "call to 2:5099/31@fidonet"),
      K('+', 8, "incoming session with 192.0.2.8"),
      K('+', 8, "addr: 2:5099/8@fidonet"),
      K('+', 8, "rcvd: 0000f3a1.pkt (2000, 1000.00 CPS, 2:5099/8@fidonet)"),
      K('+', 9, "incoming session with 192.0.2.9"),
      K('+', 10, "rcvd: 0000f3a2.pkt (10, 10.00 CPS, 2:5099/10@fidonet)"),
      K('+', 3100, "process 5 exited by signal 9"),
      K('+', 3100, "process 6 exited by signal 15"),
      K('+', 3100, "process 7 exited by signal 9"),
      K('+', 3100, "process 8 exited by signal 9"),
      K('+', 3100, "process 9 exited by signal 9"),
      K('+', 3100, "process 10 exited by signal 9"),
      K('+', 3100, "process 5 exited by signal 9"),  // no state left: nothing
      K('+', 8, "done (from 2:5099/8@fidonet, OK, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/77", kCall), M("2:5099/20", kCall), M("2:5099/31", kCall),
      M("2:5099/77", ", 0 , 1 , 0 , 4096 , 0 , 1 , 0 "), M("2:5099/20", kNoCounts),
      M("2:5099/31", kNoCounts), M("2:5099/8", ", 0 , 1 , 1 , 0 , 2000 , 0 , 2 "),
      M("2:5099/8", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {M("2:5099/77", ",A.ZIP       , 100 , 0 , 100 ")}},
    {"only the manager's signal line of its exact shape ends a state",
     {K('+', 5, "call to 1:1/5"), K('-', 3100, "process 5 exited by signal 9"),
      K('?', 3100, "process 5 exited by signal 9"), K('+', 3100, "process 5 exited by signal"),
      K('+', 3100, "process 5 exited by signal 9x"), K('+', 3100, "process x5 exited by signal 9"),
      K('+', 3100, "process 5 exited"), K('+', 5, "done (to 1:1/5, OK, S/R: 0/0 (0/0 bytes))")},
     {M("1:1/5", kCall), M("1:1/5", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ")},
     {}},
    {"our refusals of a caller: no nuisance caller after them",
     {K('+', 11, "incoming session with 127.0.0.1"),
      K('+', 11, "addr: 2:5099/10@fidonet (n/a or busy)"),
      K('?', 11, "Secure AKA 2:5099/10@fidonet busy, drop the session"),
      K('+', 11, "done (?, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 12, "incoming session with 127.0.0.2"),
      K('?', 12, "no AKAs in common domains or all AKAs are busy"),
      K('+', 12, "done (?, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 13, "incoming session with 127.0.0.3"),
      K('-', 13, "Secure AKA 2:5099/10@fidonet busy, drop the session"),
      K('?', 13, "Secure AKA 2:5099/10@fidonet busy"),
      K('+', 13, "done (?, failed, S/R: 0/0 (0/0 bytes))")},
     {},
     {},
     0,
     1},
    {"all AKAs busy on our call: busy, no connect",
     {K('+', 5, "call to 2:5099/20@fidonet"),
      K('+', 5, "outgoing session with f20.n5099.z2.binkp.net:24554 [192.0.2.20]"),
      K('+', 5, "addr: 21:1/100@fsxnet (n/a or busy)"),
      K('?', 5, "no AKAs in common domains or all AKAs are busy"),
      K('+', 5, "done (to 2:5099/20@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/20", kCall), M("2:5099/20", kNoCounts)},
     {}},
    {"binkp names: \\xHH decoded, never cut at a backslash; the decoded name is tested",
     {K('+', 5, "incoming session with 192.0.2.5"), K('+', 5, "addr: 2:5099/5@fidonet"),
      K('+', 5, "rcvd: my\\x20holiday.zip (30000, 6000.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "rcvd: odd\\name.zip (10, 10.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "rcvd: a\\x2Gb\\x2.zip (10, 10.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "rcvd: c\\x2cd\\x01e.zip (10, 10.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "rcvd: 0000f3a1\\x2epkt (100, 100.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "rcvd: x\\x2ezip\\x2epkt (100, 100.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "sending /outb/13eb0005.out as 6a3f09c1\\x2epkt (7)"),
      K('+', 5, "sent: /outb/13eb0005.out (7, 7.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "sending /files/my holiday.zip as my\\x20holiday.zip (30000)"),
      K('+', 5, "sent: /files/my holiday.zip (30000, 3000.00 CPS, 2:5099/5@fidonet)"),
      K('+', 5, "done (from 2:5099/5@fidonet, OK, S/R: 2/6 (30007/30230 bytes))")},
     {M("2:5099/5", ", 0 , 1 , 1 , 7 , 200 , 1 , 2 ")},
     {M("2:5099/5", ",MY HOLIDAY.ZIP, 0 , 30000 , 6000 "),
      M("2:5099/5", ",ODD\\NAME.ZIP, 0 , 10 , 10 "),
      M("2:5099/5", ",A\\X2GB\\X2.ZIP, 0 , 10 , 10 "), M("2:5099/5", ",C D E.ZIP   , 0 , 10 , 10 "),
      M("2:5099/5", ",MY HOLIDAY.ZIP, 30000 , 0 , 3000 ")}},
    {"pids of seven, eight and eighteen digits, one at the line's end, keep their sessions apart",
     {"+ 14 Mar 08:05:12 [1234567] call to 1:1/7",
      "+ 14 Mar 08:05:12 [12345678] incoming session with 192.0.2.8",
      "+ 14 Mar 08:05:12 [999999999999999999] incoming session with 192.0.2.9",
      "+ 14 Mar 08:05:12 [1234567] outgoing session with 192.0.2.7 (24554)",
      "+ 14 Mar 08:05:13 [12345678] addr: 1:1/8@fidonet", "+ 14 Mar 08:05:13 [12345678]",
      "+ 14 Mar 08:05:13 [999999999999999999] addr: 1:1/9@fidonet",
      "+ 14 Mar 08:05:14 [1234567] done (to 1:1/7@fidonet, OK, S/R: 0/0 (0/0 bytes))",
      "+ 14 Mar 08:05:14 [12345678] done (from 1:1/8@fidonet, OK, S/R: 0/0 (0/0 bytes))",
      "+ 14 Mar 08:05:14 [999999999999999999] done (from 1:1/9@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
     {M("1:1/7", kCall), M("1:1/7", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 "),
      M("1:1/8", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "), M("1:1/9", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {}},
};

// The wordings of binkd 0.9 and 1.0 where they differ from 1.1: the same
// records must come out.
const BinkdCase kOlderVersions[] = {
    {"0.9: \"session with\" starts an incoming session, after \"call to\" it is the outgoing one",
     {K('+', 5, "call to 2:5099/10@fidonet"), K(' ', 5, "trying 192.0.2.10..."),
      K('+', 5, "session with hub.example.net (192.0.2.10)"),
      K('-', 5, "sending /outb/13eb000a.out as 6a3f09c1.pkt (2384)"),
      K('+', 5, "sent: /outb/13eb000a.out (2384, 2384.00 CPS, 2:5099/10@fidonet)"),
      K('+', 5, "done (to 2:5099/10@fidonet, OK, S/R: 1/0 (2384/0 bytes))"),
      K('-', 3100, "incoming from point.example.org (198.51.100.23)"),
      K('+', 6, "session with point.example.org (198.51.100.23)"),
      K('+', 6, "addr: 2:5099/77.3@fidonet"),
      K('?', 6, "skipping big.mkv (destructive, 734003200 byte(s), skipmask *.mkv)"),
      K('+', 6, "done (from 2:5099/77.3@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
      K('+', 7, "call to 2:5099/31@fidonet"), K('?', 7, "hub31.example.net: unknown host"),
      K('+', 8, "call to 2:5099/32@fidonet"), K('?', 8, "unable to connect: Connection refused")},
     {M("2:5099/10", kCall), M("2:5099/10", ", 0 , 1 , 0 , 2384 , 0 , 1 , 0 "),
      M("2:5099/77.3", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "), M("2:5099/31", kCall),
      M("2:5099/32", kCall)},
     {}},
    {"1.0: the port after the incoming and outgoing session lines",
     {K('+', 5, "incoming session with host.example.org [192.0.2.4] (40001)"),
      K('+', 5, "addr: 2:5099/4@fidonet"),
      K('+', 5, "done (from 2:5099/4@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
      K('+', 6, "call to 2:5099/5@fidonet"), K('+', 6, "outgoing session with 192.0.2.5 (24554)"),
      K('+', 6, "done (to 2:5099/5@fidonet, OK, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/4", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 "), M("2:5099/5", kCall),
      M("2:5099/5", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ")},
     {}},
};

// A remote's M_NUL texts and error texts reach the log as the remote wrote
// them, at the "-" level: made to look like events, they must change nothing.
const BinkdCase kFakedLines[] = {
    {"info lines dressed as events",
     {K('+', 5, "incoming session with 192.0.2.66"), K('-', 5, "addr: 9:9/9@fidonet"),
      K('-', 5, "sent: /x (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('-', 5, "rcvd: 00000001.pkt (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('-', 5, "rcvd: evil.zip (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('-', 5, "call to 1:1/1@fidonet"),
      K('-', 5, "done (from 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
      K('-', 5, "done (?, failed, S/R: 0/0 (0/0 bytes))"), K('-', 5, "`x': incorrect password"),
      K('-', 5, "rerror: Bad password"), K('-', 5, "got M_BSY: busy"),
      K('-', 5, "incoming session with 192.0.2.1"),
      K(' ', 5, "sent: /x (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('!', 5, "rcvd: evil.zip (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('?', 5, "call to 1:1/1@fidonet"), K('+', 5, "addr: 2:5099/66@fidonet"),
      K('+', 5, "done (from 2:5099/66@fidonet, OK, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/66", ", 0 , 1 , 1 , 0 , 0 , 0 , 0 ")},
     {}},
    {"a remote's error text is trusted only as far as its prefix",
     {K('+', 5, "call to 2:5099/1@fidonet"),
      K('?', 5, "rerror: sent: /x (999999999, 1.00 CPS, 1:1/1@fidonet)"),
      K('?', 5, "got M_BSY: done (to 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
      K('+', 5, "done (to 2:5099/1@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
     {M("2:5099/1", kCall), M("2:5099/1", kNoCounts)},
     {}},
    {"a line that is not of binkd's layout is no event",
     {K('+', 5, "call to 1:1/1"), "+ 14 Mar 08:05:12 [5]rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)",
      "+ 14 Mar 08:05:12 [x] rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)",
      "+ 14 Mrz 08:05:12 [5] rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)",
      "* 14 Mar 08:05:12 [5] rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)",
      "+ 14 Mar 08:05:12 [1234567890123456789] rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)",
      "+14 Mar 08:05:12 [5] rcvd: a.zip (10, 10.00 CPS, 1:1/1@fidonet)", ""},
     {M("1:1/1", kCall)},
     {}},
};

// GoogleTest calls this when it describes a parameter; without it a failure would show the bytes
// of the struct. It is found through the type's namespace, so it has to stay in the same one as
// BinkdCase.
void PrintTo(const BinkdCase& c, std::ostream* os) { *os << c.what; }

// A class of its own, because GoogleTest does not allow TEST_F and TEST_P in one suite and
// LogPassTest already serves the single tests below. It brings the log helpers and the table row
// together.
class BinkdLineTest : public LogPassTest, public ::testing::WithParamInterface<BinkdCase> {};

// One body serves the three tables, so a rule added here is checked for ordinary lines, older
// wordings and faked lines alike.
TEST_P(BinkdLineTest, LeavesTheseRecordsAndCounts) {
  const BinkdCase& c = GetParam();
  SCOPED_TRACE(c.what);
  Run(c.log);
  // The lists are compared whole, so a record too many or out of order fails as well as a missing
  // one.
  EXPECT_EQ(Messages(), c.messages);
  EXPECT_EQ(Files(), c.files);
  EXPECT_EQ(run.passTotals.passwordErrors, c.passwordErrors);
  EXPECT_EQ(run.passTotals.nuisanceCallers, c.nuisanceCallers);
  // binkd knows no costs and no BBS.
  EXPECT_FALSE(run.state.costRecordsWritten);
  EXPECT_EQ(run.passTotals.bbsOther + run.passTotals.bbs14400 + run.passTotals.bbs1200, 0);
}

// The row type is a template parameter so that both tables of cases can share the function. The
// default is BinkdCase, which is why the suites below can write CaseName<> with nothing between
// the brackets.
template <typename Case = BinkdCase>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // The name is built from the index because GoogleTest allows only letters, digits and
  // underscores in it, and the what texts have blanks and punctuation. The index counts from 0
  // within its own table: the first row is case0, and a row inserted in the middle renames the
  // ones after it.
  return "case" + std::to_string(info.index);
}

// The prefix keeps the three tables apart in the test names, since each of them starts again at
// case0.
INSTANTIATE_TEST_SUITE_P(LineKinds, BinkdLineTest, ::testing::ValuesIn(kLineKinds), CaseName<>);
// In the first of these rows "session with" is read by the state of its pid. Pid 5 has a call
// open, so the line connects that call; pid 6 has none, so the same words start an incoming
// session. Pids 7 and 8 never connect and leave their call records alone.
INSTANTIATE_TEST_SUITE_P(OlderVersions, BinkdLineTest, ::testing::ValuesIn(kOlderVersions),
                         CaseName<>);
// In the first of these rows only three lines have the mark their event needs: the incoming
// session, the address 2:5099/66 and the final done line. They make one incoming session with no
// bytes. The same kinds of text under "-", " ", "!" or the wrong "?" must add neither a record nor
// a count.
INSTANTIATE_TEST_SUITE_P(FakedLines, BinkdLineTest, ::testing::ValuesIn(kFakedLines), CaseName<>);

// Two sessions at once, their lines alternating: each transfer goes to its
// own pid's session, and the detail records carry each session's totals.
TEST_F(LogPassTest, InterleavedSessionsKeepTheirOwnTotals) {
  // Asks for the detail records that Details() reads further down.
  run.options.mailDetail = true;
  Run({K('+', 41, "call to 1:1/1@fidonet", "10:00:00"),
       K('+', 42, "incoming session with 192.0.2.2", "10:00:01"),
       K('+', 42, "addr: 2:2/2@fidonet", "10:00:01"),
       K('+', 41, "sending /outb/1.out as 00000001.pkt (100)", "10:00:02"),
       K('+', 42, "sending /outb/2.hut as 00000002.pkt (300)", "10:00:02"),
       K('+', 41, "rcvd: 0000000a.pkt (1000, 1000.00 CPS, 1:1/1@fidonet)", "10:00:03"),
       K('+', 42, "sent: /outb/2.hut (300, 300.00 CPS, 2:2/2@fidonet)", "10:00:03"),
       K('+', 41, "sent: /outb/1.out (100, 100.00 CPS, 1:1/1@fidonet)", "10:00:04"),
       K('+', 42, "rcvd: 0000000b.pkt (2000, 1000.00 CPS, 2:2/2@fidonet)", "10:00:04"),
       K('+', 41, "rcvd: 0000000c.pkt (500, 500.00 CPS, 1:1/1@fidonet)", "10:00:05"),
       K('+', 42, "done (from 2:2/2@fidonet, OK, S/R: 1/1 (300/2000 bytes))", "10:00:06"),
       K('+', 41, "done (to 1:1/1@fidonet, OK, S/R: 1/2 (100/1500 bytes))", "10:00:07")});
  // Pid 42 finishes first and so comes first, although pid 41 called earlier. Pid 41 received 1000
  // and 500 bytes in one second each, which gives 1500 and 2; pid 42 received 2000 bytes at 1000
  // CPS, also 2 seconds.
  EXPECT_EQ(Messages(), (Lines{M("1:1/1", kCall), M("2:2/2", ", 0 , 1 , 1 , 300 , 2000 , 1 , 2 "),
                               M("1:1/1", ", 0 , 1 , 0 , 100 , 1500 , 1 , 2 ")}));
  // Each mail transfer writes one record: its time, then bytes and CPS for sending, then the same
  // for receiving, with zeros for the direction that did not move. The bytes are the session's
  // running total, the CPS is that of the single transfer: the last record of pid 41 has 1000 +
  // 500 = 1500 bytes, but the 500 CPS of its second packet.
  EXPECT_EQ(Details(), (Lines{M("1:1/1", ",10:00:03, 0 , 0 , 1000 , 1000 "),
                              M("2:2/2", ",10:00:03, 300 , 300 , 0 , 0 "),
                              M("1:1/1", ",10:00:04, 100 , 100 , 0 , 0 "),
                              M("2:2/2", ",10:00:04, 0 , 0 , 2000 , 1000 "),
                              M("1:1/1", ",10:00:05, 0 , 0 , 1500 , 500 ")}));
  // Each done line has to release its session's state. One that stayed could be taken up by a
  // later session under the same pid.
  EXPECT_EQ(BinkdSessionCount(), 0u);
  // The end stamp is that of the last line in the log, whichever session wrote it.
  EXPECT_EQ(run.texts.endlg, "14 Mar 10:00:07");
}

// A session that starts in the rotated log and ends in the current one is
// counted once, as one session.
TEST_F(LogPassTest, ASessionGoesOnInTheNextLog) {
  // The pid is what ties the two logs together. The helper writes the same date on each line, so
  // the stamps run backwards from 23:59:59 to 00:00:01, and the session must still be carried
  // over.
  WriteLog("binkd.1", {K('+', 7, "call to 1:1/1", "23:59:58"),
                       K('+', 7, "rcvd: 00000001.pkt (100, 100.00 CPS, 1:1/1)", "23:59:59")});
  WriteLog("binkd", {K('+', 7, "rcvd: 00000002.pkt (200, 100.00 CPS, 1:1/1)", "00:00:01"),
                     K('+', 7, "done (to 1:1/1, OK, S/R: 0/2 (0/300 bytes))", "00:00:02")});
  // The slots are read in order, so the older log has to stand first; the other way round the done
  // line would come before the call it ends.
  run.options.logNames[0] = "binkd.1";
  run.options.logNames[1] = "binkd";
  run.options.lastLogIndex = 1;
  // The pass is started directly, because this test has written two logs itself and filled the log
  // list by hand.
  RunLogPass();
  // One call and one session, with the bytes of both logs: 100 + 200 = 300, and 100/100 + 200/100
  // = 3 seconds.
  EXPECT_EQ(Messages(), (Lines{M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 0 , 300 , 0 , 3 ")}));
}

// -EXN keeps a node out of the message and file records (its detail records
// stay, as in a Binkley log); -SUP keeps a file name out.
TEST_F(LogPassTest, BinkdRecordsFollowTheExclusionAndSuppressionLists) {
  run.options.mailDetail = true;
  // The entry has no node number and so stands for the whole net: it has to match 2:5099/10. The
  // list works together with its active flag, and both are set here.
  run.options.excludeList = {"2:5099/"};
  run.options.excludeActive = true;
  // The log has "x.tic" in lower case and the entry is in upper case; they must still match.
  run.options.suppressList = {".TIC"};
  run.options.suppressActive = true;
  Run({K('+', 1, "call to 2:5099/10@fidonet"),
       K('+', 1, "rcvd: 1.pkt (100, 100.00 CPS, 2:5099/10@fidonet)", "08:05:13"),
       K('+', 1, "rcvd: a.zip (100, 100.00 CPS, 2:5099/10@fidonet)"),
       K('+', 1, "done (to 2:5099/10@fidonet, OK, S/R: 0/2 (0/200 bytes))"),
       K('+', 2, "call to 1:1/1"), K('+', 2, "rcvd: x.tic (10, 10.00 CPS, 1:1/1)"),
       K('+', 2, "rcvd: x.zip (10, 10.00 CPS, 1:1/1)"),
       K('+', 2, "done (to 1:1/1, OK, S/R: 0/2 (0/20 bytes))")});
  // Nothing of 2:5099/10 is left here, not even its call record. The zeros of 1:1/1 are right
  // although it received two files, because these sums take in mail only.
  EXPECT_EQ(Messages(), (Lines{M("1:1/1", kCall), M("1:1/1", ", 0 , 1 , 0 , 0 , 0 , 0 , 0 ")}));
  // x.tic is suppressed and a.zip belongs to the excluded node, so x.zip is the one file record of
  // four transfers.
  EXPECT_EQ(Files(), (Lines{M("1:1/1", ",X.ZIP       , 0 , 10 , 10 ")}));
  // Of the excluded node's two transfers only the packet has a detail record, since files such as
  // a.zip and x.zip get none.
  EXPECT_EQ(Details(), (Lines{M("2:5099/10", ",08:05:13, 0 , 0 , 100 , 100 ")}));
}

// Why our calls failed: each outgoing call that got no session, or whose
// session ended in an error, counts once under the reason that ended it.
// Before the connect the last failed address decides (binkd tries them in
// turn); after it the first error does (what follows is its consequence).
struct FailedCallCase {
  // The log is run as a whole and only the table of failed calls is compared, so a row can mix
  // many pids. Each pid stands for one call or session.
  const char* what;
  Lines log;
  Lines rows;  // "node|reason|calls", by node and reason
};

// In the first row pid 1 fails twice, and "Connection refused" replaces "Network is unreachable";
// pid 6 fails the same way for the same node, which makes 2 calls. Pid 7 has a failure but no call
// line and is not counted. In the second row pid 2 keeps "timeout", as the reset after it is only
// a consequence. In the third, a new call on pid 3 ends the session with 2:5099/88 as vanished,
// while 2:5099/90 is still in session at the end and has no entry.
const FailedCallCase kFailedCalls[] = {
    {"calls that never connected, binkd 1.1 and 0.9 wordings",
     {K('+', 1, "call to 1:229/426@fidonet"),
      K(' ', 1, "trying bbs.example.org [2001:db8:1::5]..."),
      K('?', 1, "connection to 1:229/426@fidonet failed: Network is unreachable"),
      K(' ', 1, "trying bbs.example.org [203.0.113.5]..."),
      K('?', 1, "connection to 1:229/426@fidonet failed: Connection refused"),
      K('+', 2, "call to 2:5099/31@fidonet"),
      K('+', 2, "getaddrinfo failed: Name or service not known (-2)"),
      K('+', 3, "call to 2:5099/32@fidonet"), K('?', 3, "unable to connect: Connection timed out"),
      K('+', 4, "call to 2:5099/33@fidonet"), K('?', 4, "hub33.example.net: unknown host"),
      K('+', 5, "call to 2:5099/34@fidonet"), K('+', 6, "call to 1:229/426@fidonet"),
      K('?', 6, "connection to 1:229/426@fidonet failed: Connection refused"),
      K('?', 7, "connection to 2:5099/35@fidonet failed: Connection refused")},
     {"1:229/426|Connection refused|2", "2:5099/31|getaddrinfo failed: Name or service not known|1",
      "2:5099/32|Connection timed out|1", "2:5099/33|unknown host|1", "2:5099/34|no connect|1"}},
    {"sessions of our calls that ended in an error",
     {K('+', 1, "call to 2:5099/20"),
      K('+', 1, "outgoing session with 192.0.2.20:24554"),
      K('?', 1, "got M_BSY: Too many servers"),
      K('+', 1, "done (to 2:5099/20, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 2, "call to 2:5099/21"),
      K('+', 2, "outgoing session with 192.0.2.21:24554"),
      K('?', 2, "timeout!"),
      K('?', 2, "recv: Connection reset by peer"),
      K('+', 2, "done (to 2:5099/21, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 3, "call to 2:5099/55"),
      K('+', 3, "outgoing session with 192.0.2.55:24554"),
      K('?', 3, "rerror: Bad password"),
      K('+', 3, "done (to 2:5099/55, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 4, "call to 2:5099/56"),
      K('+', 4, "outgoing session with 192.0.2.56:24554"),
      K('?', 4, "rerror: Security violation"),
      K('+', 4, "done (to 2:5099/56, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 5, "call to 2:5099/57"),
      K('+', 5, "outgoing session with 192.0.2.57:24554"),
      K('?', 5, "send: Broken pipe"),
      K('+', 5, "done (to 2:5099/57, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 6, "call to 2:5099/58"),
      K('+', 6, "outgoing session with 192.0.2.58:24554"),
      K('?', 6, "called 2:5099/58@fidonet, but remote has no such AKA"),
      K('+', 6, "done (to 2:5099/58, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 7, "call to 2:5099/59"),
      K('+', 7, "outgoing session with 192.0.2.59:24554"),
      K('?', 7, "no AKAs in common domains or all AKAs are busy"),
      K('+', 7, "done (to 2:5099/59, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 8, "call to 2:5099/60"),
      K('+', 8, "outgoing session with 192.0.2.60:24554"),
      K('+', 8, "done (to 2:5099/60, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 9, "call to 2:5099/10"),
      K('+', 9, "outgoing session with 192.0.2.10:24554"),
      K('+', 9, "done (to 2:5099/10, OK, S/R: 0/0 (0/0 bytes))"),
      K('?', 10, "got M_BSY: Too many servers"),
      K('+', 10, "done (to 2:5099/61, failed, S/R: 0/0 (0/0 bytes))")},
     {"2:5099/20|remote busy|1", "2:5099/21|timeout|1", "2:5099/55|bad password|1",
      "2:5099/56|remote error|1", "2:5099/57|connection lost|1",
      "2:5099/58|remote has no such AKA|1", "2:5099/59|no AKA in common or all busy|1",
      "2:5099/60|session failed|1", "2:5099/61|remote busy|1"}},
    {"calls whose process vanished; one still in session at the end goes on",
     {K('+', 1, "call to 2:5099/77"), K('+', 1, "outgoing session with 192.0.2.77:24554"),
      K('+', 2, "call to 2:5099/78"),
      K('?', 2, "connection to 2:5099/78 failed: Connection refused"),
      K('+', 3, "call to 2:5099/88"), K('+', 3, "outgoing session with 192.0.2.88:24554"),
      K('+', 3, "call to 2:5099/89"), K('+', 4, "call to 2:5099/90"),
      K('+', 4, "outgoing session with 192.0.2.90:24554"),
      K('+', 5, "incoming session with 192.0.2.5"), K('+', 5, "addr: 2:5099/5"),
      K('?', 5, "`secret': incorrect password"),
      K('+', 5, "done (from 2:5099/5, failed, S/R: 0/0 (0/0 bytes))"),
      K('+', 6, "incoming session with 192.0.2.6"), K('+', 6, "addr: 2:5099/6"),
      K('+', 3100, "process 1 exited by signal 9"), K('+', 3100, "process 2 exited by signal 9"),
      K('+', 3100, "process 6 exited by signal 9")},
     {"2:5099/77|process killed|1", "2:5099/78|Connection refused|1",
      "2:5099/88|session vanished|1", "2:5099/89|no connect|1"}},
};

void PrintTo(const FailedCallCase& c, std::ostream* os) { *os << c.what; }

// Separate from BinkdLineTest because a parameterised suite has one row type.
class FailedCallTest : public LogPassTest, public ::testing::WithParamInterface<FailedCallCase> {};

// Turns the global table of failed calls into text lines, so that a whole table can be compared at
// once and a mismatch prints readably. It has to be called after the pass has ended, because calls
// still open are counted only then.
Lines FailedCallRows() {
  Lines rows;
  // The rows come sorted by node and then reason, which the expected lists follow; the order in
  // which the calls failed does not show.
  for (const FailedCallRow* row : FailedCallsInOrder(run.failedCalls))
    rows.push_back(row->node + "|" + row->reason + "|" + std::to_string(row->calls));
  return rows;
}

TEST_P(FailedCallTest, CountsEachFailedCallUnderItsReason) {
  Run(GetParam().log);
  EXPECT_EQ(FailedCallRows(), GetParam().rows);
}

// The row type is named here because the default, BinkdCase, would not fit this suite's parameter.
INSTANTIATE_TEST_SUITE_P(Binkd, FailedCallTest, ::testing::ValuesIn(kFailedCalls),
                         CaseName<FailedCallCase>);

// An excluded node's calls are not in the table, as they are not in the report.
TEST_F(LogPassTest, ExcludedNodesHaveNoFailedCalls) {
  run.options.excludeList = {"2:5099/"};
  run.options.excludeActive = true;
  // Both calls fail in the same way, so the exclusion list alone can explain why just one of them
  // is in the table.
  Run({K('+', 1, "call to 2:5099/10"),
       K('?', 1, "connection to 2:5099/10 failed: Connection refused"), K('+', 2, "call to 1:1/1"),
       K('?', 2, "connection to 1:1/1 failed: Connection refused")});
  EXPECT_EQ(FailedCallRows(), (Lines{"1:1/1|Connection refused|1"}));
}

// When the table needs room, the state it drops ends as a failed session
// too: here a table of two, as a hub's thousand lingering calls would.
TEST_F(LogPassTest, AStateDroppedForRoomEndsAsAFailedSession) {
  // This test takes the steps of a pass by hand because it needs a session table of its own size.
  // The record files have to exist before the first event is applied, since events write records
  // as they come. The limit of two is set after ResetBinkdPass, so it is the one in force when the
  // first line arrives.
  CreateRecordFiles();
  ResetBinkdPass();
  ResetBinkdSessions(2);
  // Only two sessions fit, so from pid 3 on each new pid pushes out the oldest one. Pid 1 had
  // connected and received 100 bytes, and its record must keep them. Pid 3 is an incoming session
  // that never gave an address, so dropping it leaves no record at all.
  const Lines log = {K('+', 1, "call to 1:1/1"),
                     K('+', 1, "outgoing session with 192.0.2.1:24554"),
                     K('+', 1, "rcvd: 1.pkt (100, 100.00 CPS, 1:1/1)"),
                     K('+', 2, "call to 1:1/2"),
                     K('?', 2, "connection to 1:1/2 failed: Connection refused"),
                     K('+', 3, "incoming session with 192.0.2.3"),  // drops pid 1
                     K('+', 4, "call to 1:1/4"),                    // drops pid 2
                     K('+', 5, "call to 1:1/5"),                    // drops pid 3
                     K('+', 6, "call to 1:1/6")};                   // drops pid 4
  for (const std::string& line : log) {
    LineEvent event;
    event.SetLine(line);
    event.format = LogFormat::kBinkd;
    ParseBinkdEvent(line, event);
    // Each line here is meant to be an event. One that the parser did not recognise would start no
    // session and drop none, and the lists below would then fail for a reason hard to see.
    ASSERT_TRUE(event.event) << line;
    // The current line is set before the event is applied, so that the handling of the event sees
    // the line it came from.
    passState.line = line;
    ApplyBinkdEvent(event);
  }
  // Ends the two calls still in the table, pids 5 and 6. They go into the failed calls as "no
  // connect" but get no session record, unlike pid 4, which was dropped for room.
  FinishBinkdPass();
  // passState outlives this test, so it is not left holding the last line.
  passState.line = {};
  // The end marker and the close have to come before Messages() reads the records back.
  WriteEndMarker();
  CloseRecordFiles();
  // The record of a dropped session stands before the call record of the line that pushed it out:
  // 1:1/2 with its zeros comes just before the call to 1:1/4, and 1:1/4 before the call to 1:1/6.
  EXPECT_EQ(Messages(), (Lines{M("1:1/1", kCall), M("1:1/2", kCall),
                               M("1:1/1", ", 0 , 1 , 0 , 0 , 100 , 0 , 1 "), M("1:1/2", kNoCounts),
                               M("1:1/4", kCall), M("1:1/5", kCall), M("1:1/4", kNoCounts),
                               M("1:1/6", kCall)}));
  // Being dropped does not hide why a call failed. Pid 1 was in session and has vanished, pid 2
  // keeps the refusal it had met, and pid 4 never got as far as an error. The incoming session of
  // pid 3 is not a call of ours and is not listed.
  EXPECT_EQ(FailedCallRows(),
            (Lines{"1:1/1|session vanished|1", "1:1/2|Connection refused|1", "1:1/4|no connect|1",
                   "1:1/5|no connect|1", "1:1/6|no connect|1"}));
}

// The field is filled with blanks to fifteen but never cut: "2:5099/10" has nine characters and
// gets six blanks, while the address of 21 characters stays whole. Only a point of 0 is dropped,
// so "2:5099/10.0" loses its end but "2:5099/0" keeps its node number. The address stops at "@" or
// a blank, and an empty one becomes "Unknown".
TEST(SetBinkdNode, FieldOfAtLeastFifteen) {
  const std::pair<const char*, const char*> cases[] = {
      {"2:5099/10@fidonet", "2:5099/10      "}, {"2:5099/10.0", "2:5099/10      "},
      {"2:5099/0", "2:5099/0       "},          {"", "Unknown        "},
      {"1:2/3 extra", "1:2/3          "},       {"12345:12345/12345.123", "12345:12345/12345.123"},
  };
  // One string serves all the rows, so each call has to replace what the last one left: the empty
  // address comes right after "2:5099/0" and must not keep it.
  std::string node;
  for (const auto& [address, field] : cases) {
    SetBinkdNode(node, address);
    EXPECT_EQ(node, field) << address;
  }
}

}  // namespace
}  // namespace tlvx
