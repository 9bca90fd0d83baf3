// loggen: writes a synthetic mailer activity log for measuring the analyser.
//
//   loggen --seed N --size SIZE --out FILE [--nodes N] [--lf]
//          [--format binkley|binkd|binkd-calls]
//
// SIZE takes the suffixes K, M and G (powers of 1024).  The output is the
// same bytes for the same seed, size and node count.  It is shaped like the
// logs operators keep: mailer runs from "begin" to "end" (or to an exit to
// the BBS), and between them outgoing calls with redials, incoming mailers,
// BBS callers at several speeds, mail packets, bundles and files both ways,
// resumed transfers, file requests, session costs, errors and noise lines,
// including the texts that resemble the recognised ones ("Connection
// attempt aborted", "Remote Synchronizing to Offset", XMODEM receives,
// terminal-mode lines with a BINK path).  The dates advance over one year
// whatever the size, so a small log is sparse and a large one dense.
//
// With --format binkd it writes a binkd log instead: a daemon's year of
// outgoing and incoming sessions, several at a time with their lines
// interleaved, busy and refused calls, callers with wrong passwords or no
// address, mail and files both ways with resumes and skips, and a remote's
// text that imitates a transfer line.
//
// Speed matters more than elegance here: lines are assembled by hand into a
// large buffer that is written out in big blocks; nothing is allocated per
// line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------- random

struct Random {
  uint64_t state;
  uint64_t Next() {  // splitmix64: fast, and good enough for a log's mix
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  // lo .. hi inclusive
  int Range(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
  }
  // true with probability percent/100
  bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
  // true with probability perMille/1000
  bool ChanceMille(int perMille) { return static_cast<int>(Below(1000)) < perMille; }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }
};

// ---------------------------------------------------------------- output

class Output {
 public:
  explicit Output(int fd) : fd_(fd), buf_(kSize) {}
  void Put(std::string_view s) {
    if (len_ + s.size() > kSize) Flush();
    memcpy(buf_.data() + len_, s.data(), s.size());
    len_ += s.size();
  }
  void Char(char c) {
    if (len_ == kSize) Flush();
    buf_[len_++] = c;
  }
  void Num(uint64_t v) {
    char tmp[24];
    int n = 0;
    do {
      tmp[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (len_ + n > kSize) Flush();
    while (n > 0) buf_[len_++] = tmp[--n];
  }
  void Two(int v) {  // two digits with a leading zero
    Char(static_cast<char>('0' + v / 10 % 10));
    Char(static_cast<char>('0' + v % 10));
  }
  void Hex(uint32_t v, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) Char(kDigits[(v >> (4 * i)) & 15]);
  }
  uint64_t Written() const { return flushed_ + len_; }
  void Flush() {
    size_t off = 0;
    while (off < len_) {
      ssize_t n = write(fd_, buf_.data() + off, len_ - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        perror("loggen: write");
        exit(1);
      }
      off += static_cast<size_t>(n);
    }
    flushed_ += len_;
    len_ = 0;
  }

 private:
  static constexpr size_t kSize = 4 << 20;
  int fd_;
  std::vector<char> buf_;
  size_t len_ = 0;
  uint64_t flushed_ = 0;
};

// ---------------------------------------------------------------- texts

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const char* const kFirstWords[] = {"Silver",  "Northern", "Midnight", "Lost",     "Crystal",
                                   "Iron",    "Blue",     "Golden",   "Hidden",   "Electric",
                                   "Quiet",   "Red",      "Old",      "Wizard's", "Thunder",
                                   "Digital", "Lonely",   "Prairie"};
const char* const kSecondWords[] = {
    "Keep", "Harbor",  "Express", "Castle",     "Station", "Valley", "Tower",   "Exchange",
    "Lair", "Outpost", "Garden",  "Connection", "Board",   "Haven",  "Archive", "Link"};
const char* const kSuffixes[] = {"BBS", "", "Online", "Opus", "RBBS", "Systems"};
const char* const kFirstNames[] = {"John",  "Mary", "Bob",   "Alice", "Ken",   "Linda", "Tom",
                                   "Susan", "Dave", "Carol", "Rick",  "Janet", "Vince", "Ole"};
const char* const kLastNames[] = {"Smith", "Jones",  "Miller", "Brown",  "Davis", "Wilson",
                                  "Moore", "Taylor", "Hansen", "Garcia", "Clark", "Lewis"};
const char* const kRemoteMailers[] = {"BinkleyTerm Version 2.50", "BinkleyTerm Version 2.60",
                                      "FrontDoor Version 2.02",   "D'Bridge Version 1.30",
                                      "SEAdog Version 4.51",      "Opus Version 1.73a"};
const char* const kSpeeds[] = {"14400/ARQ/V42bis",
                               "14400/ARQ/V42bis",
                               "14400/ARQ",
                               "9600/ARQ/V42bis",
                               "9600/ARQ",
                               "2400",
                               "2400/ARQ",
                               "2400",
                               "1200",
                               "38400/ARQ/V42BIS",
                               "19200/ARQ",
                               "12000/ARQ",
                               "16800/ARQ/V42bis",
                               "4800",
                               "7200/ARQ",
                               ""};
const char* const kMailExts[] = {"OUT", "OUT", "OUT", "CUT", "HUT", "DUT"};
const char* const kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
const char* const kFileNames[] = {"NODELIST.A45", "NODEDIFF.A52", "PKZ204G.EXE", "FILES.ZIP",
                                  "BT260.ZIP",    "ALLFILES.LZH", "SPACE.MOD",   "FONTS.PKG",
                                  "FDN9301.ZIP",  "README.TXT",   "GAMES12.ARJ", "SUNDAY.SUN",
                                  "TOLVEX2.ZIP",  "SCAN102.ZIP",  "POLICY4.ZIP", "ECHOLIST.ZIP"};
const char* const kFileDirs[] = {"D:\\FILES\\UTIL\\", "D:\\FILES\\NODELIST\\", "E:\\DL\\GAMES\\",
                                 "D:\\FILES\\FIDO\\", "C:\\BBS\\FILES\\"};
const char* const kNoise[] = {"Dialing 1-612-555-0199",     "Modem response: RING",
                              "Init strings sent to modem", "Event 3 started",
                              "510240 bytes free",          "Nothing to send",
                              "Outbound scan complete",     "Writing ERRORLEVEL",
                              "External mail scanned",      "Delaying 30 seconds"};
const char* const kMarks[] = {" ", ">", "&", ":", " "};

// Mark, blank and the stamp "DD Mon HH:MM:SS" for a clock in seconds since
// 01 Jan 00:00 (the year repeats), then the blank before the tag or pid.
void PutLineStart(Output& out, char mark, double clock) {
  int64_t t = static_cast<int64_t>(clock);
  int64_t dayOfYear = (t / 86400) % 365;
  int secs = static_cast<int>(t % 86400);
  int month = 0;
  while (dayOfYear >= kMonthDays[month]) dayOfYear -= kMonthDays[month++];
  out.Char(mark);
  out.Char(' ');
  out.Two(static_cast<int>(dayOfYear) + 1);
  out.Char(' ');
  out.Put(kMonths[month]);
  out.Char(' ');
  out.Two(secs / 3600);
  out.Char(':');
  out.Two(secs / 60 % 60);
  out.Char(':');
  out.Two(secs % 60);
  out.Char(' ');
}

struct Node {
  std::string address;  // as logged in "Processing node" and "Session with"
  std::string domain;   // "" or "@fidonet" and the like
  std::string systemName;
  std::string sysop;
  uint32_t net = 0, node = 0;
};

std::vector<Node> MakeNodes(Random& rnd, int count) {
  std::vector<Node> nodes;
  static const char* const kDomains[] = {"@fidonet", "@fidonet.org", "@fsxnet", "@amiganet"};
  for (int i = 0; i < count; ++i) {
    Node n;
    int zoneRoll = rnd.Range(1, 100);
    int zone = zoneRoll <= 60 ? 1 : zoneRoll <= 85 ? 2 : zoneRoll <= 95 ? 3 : 4;
    n.net = static_cast<uint32_t>(rnd.Range(100, 9999));
    n.node = static_cast<uint32_t>(rnd.Range(1, 999));
    n.address = std::to_string(zone) + ":" + std::to_string(n.net) + "/" + std::to_string(n.node);
    if (rnd.Chance(8)) n.address += "." + std::to_string(rnd.Range(1, 99));
    if (rnd.Chance(2)) {  // a long othernet address, wider than the node field
      n.address = std::to_string(rnd.Range(1000, 9999)) + ":" +
                  std::to_string(rnd.Range(10000, 65000)) + "/" +
                  std::to_string(rnd.Range(1000, 9999)) + "." + std::to_string(rnd.Range(100, 999));
    }
    if (rnd.Chance(12)) n.domain = rnd.Pick(kDomains);
    n.systemName = std::string(rnd.Pick(kFirstWords)) + " " + rnd.Pick(kSecondWords);
    const char* suffix = rnd.Pick(kSuffixes);
    if (*suffix) n.systemName += std::string(" ") + suffix;
    n.sysop = std::string(rnd.Pick(kFirstNames)) + " " + rnd.Pick(kLastNames);
    nodes.push_back(std::move(n));
  }
  return nodes;
}

// ---------------------------------------------------------------- generator

class Generator {
 public:
  Generator(Output& out, uint64_t seed, uint64_t size, int nodeCount, bool lf)
      : out_(out), size_(size), lf_(lf) {
    rnd_.state = seed * 0x2545F4914F6CDD1Dull + 1;
    nodes_ = MakeNodes(rnd_, nodeCount);
    // Spread one year over the expected number of lines (about 62 bytes
    // each): within a session the clock moves by half the mean gap per line
    // on average, and CatchUp makes up the rest between sessions, so even a
    // dense log stays within its year.
    double lines = static_cast<double>(size) / 62.0;
    double perLine = kYear / (lines > 1 ? lines : 1);
    maxStep_ = perLine > 20 ? 20 : perLine < 1 ? 1 : static_cast<int>(perLine);
  }

  void Run() {
    while (out_.Written() < size_) MailerRun();
    if (!lastWasEnd_) Line('+', "end, BinkleyTerm Ver. 2.60");
    out_.Flush();
  }

 private:
  static constexpr double kYear = 365.0 * 86400.0;
  static constexpr double kStart = 7 * 3600;  // the first begin line: 01 Jan 07:00

  // ---- clock and line heads

  void CatchUp() {  // the clock follows the share of the log already written
    double target = kStart + (kYear - 86400.0) * static_cast<double>(out_.Written()) /
                                 static_cast<double>(size_);
    if (clock_ < target) clock_ = target;
  }
  void Tick() { clock_ += rnd_.Range(0, maxStep_); }
  void Head(char mark, std::string_view tag = "BINK") {
    Tick();
    PutLineStart(out_, mark, clock_);
    out_.Put(tag);
    out_.Char(' ');
  }
  void End() {
    if (!lf_) out_.Char('\r');
    out_.Char('\n');
  }
  void Line(char mark, std::string_view text) {
    Head(mark);
    out_.Put(text);
    End();
  }

  const Node& PickNode() {  // a few busy hubs, a long tail of rare nodes
    uint32_t n = static_cast<uint32_t>(nodes_.size());
    uint64_t a = rnd_.Below(n), b = rnd_.Below(n);
    return nodes_[a * b / n];
  }

  // ---- transfers

  void Cps(uint64_t bytes, uint32_t cps) {
    Head('+');
    out_.Put("CPS: ");
    out_.Num(cps);
    out_.Put(" (");
    out_.Num(bytes);
    out_.Put(" bytes)  Efficiency: ");
    out_.Num(static_cast<uint64_t>(rnd_.Range(40, 99)));
    out_.Char('%');
    End();
  }
  uint32_t RateFor(int speed) {
    uint32_t top = static_cast<uint32_t>(speed / 10);
    if (top < 20) top = 20;
    return static_cast<uint32_t>(rnd_.Range(static_cast<int>(top / 3), static_cast<int>(top)));
  }
  void TransferVerb(bool sent) {
    static const char* const kSent[] = {"Sent-Z ",    "Sent-Z ",  "Sent-Z ", "Sent-H/32 ",
                                        "Sent-Z/32 ", "Sent-H  ", "Sent-J "};
    static const char* const kRecv[] = {"Received-Z ",    "Received-Z ",    "Received-Z ",
                                        "Received-H/32 ", "Received-Z/32 ", "Received-J "};
    if (rnd_.ChanceMille(5)) {  // XMODEM: the receive is invisible to the pass
      out_.Put(sent ? "Sent-X: " : "Received: ");
      return;
    }
    out_.Put(sent ? rnd_.Pick(kSent) : rnd_.Pick(kRecv));
  }
  void MailPacket(bool sent, const Node& node, int speed) {
    uint64_t bytes = rnd_.Chance(10) ? static_cast<uint64_t>(rnd_.Range(60, 900))
                                     : static_cast<uint64_t>(rnd_.Range(1000, 250000));
    uint32_t cps = bytes < 1000 && rnd_.Chance(50) ? 0 : RateFor(speed);
    Cps(bytes, cps);
    Head('+');
    TransferVerb(sent);
    if (sent) {
      out_.Put("C:\\BINK\\OUTBOUND\\");
      out_.Hex(node.net, 4);
      out_.Hex(node.node, 4);
      out_.Char('.');
      if (rnd_.Chance(30)) {
        out_.Put(rnd_.Pick(kDays));
        out_.Char(static_cast<char>('0' + rnd_.Range(0, 9)));
      } else {
        out_.Put(rnd_.Pick(kMailExts));
      }
    } else {
      out_.Put("C:\\BINK\\INBOUND\\");
      out_.Hex(static_cast<uint32_t>(rnd_.Next()), 8);
      if (rnd_.Chance(35)) {
        out_.Char('.');
        out_.Put(rnd_.Pick(kDays));
        out_.Char(static_cast<char>('0' + rnd_.Range(0, 9)));
      } else {
        out_.Put(".PKT");
      }
    }
    End();
  }
  void DataFile(bool sent, int speed) {
    uint64_t full = static_cast<uint64_t>(rnd_.Range(2000, 1500000));
    uint64_t moved = full;
    if (rnd_.Chance(4)) {  // a resumed transfer moves only the rest
      uint64_t offset = full / static_cast<uint64_t>(rnd_.Range(2, 5));
      Head('+');
      out_.Put(sent ? "Remote Synchronizing to Offset " : "Synchronizing to Offset ");
      out_.Num(offset);
      End();
      moved = full - offset;
    }
    Cps(moved, RateFor(speed));
    Head('+');
    TransferVerb(sent);
    if (!rnd_.Chance(5)) out_.Put(sent ? rnd_.Pick(kFileDirs) : "C:\\BINK\\INBOUND\\");
    out_.Put(rnd_.Pick(kFileNames));
    End();
  }
  // The caller asks for files: its request arrives, and either files are
  // sent or the "nothing found" answer goes back without a path.
  void FileRequest(const Node& node, int speed) {
    Cps(static_cast<uint64_t>(rnd_.Range(20, 200)), 0);
    Head('+');
    out_.Put("Received-Z C:\\BINK\\INBOUND\\");
    out_.Hex(node.net, 4);
    out_.Hex(node.node, 4);
    out_.Put(".req");
    End();
    if (rnd_.Chance(30)) {
      Cps(static_cast<uint64_t>(rnd_.Range(40, 300)), 0);
      Head('+');
      out_.Put("Sent-Z ");
      out_.Hex(node.net, 4);
      out_.Hex(node.node, 4);
      out_.Put(".RSP");
      End();
    } else {
      for (int i = rnd_.Range(1, 3); i > 0; --i) DataFile(true, speed);
    }
  }
  void Transfers(const Node& node, int speed) {
    for (int i = rnd_.Range(0, 3); i > 0; --i) MailPacket(true, node, speed);
    for (int i = rnd_.Range(0, 3); i > 0; --i) MailPacket(false, node, speed);
    if (rnd_.Chance(20)) DataFile(false, speed);
    if (rnd_.Chance(10)) DataFile(true, speed);
    if (rnd_.Chance(8)) FileRequest(node, speed);
    if (rnd_.Chance(5)) Noise();
  }

  // ---- sessions

  int Connect() {  // returns the line speed
    const char* speed = rnd_.Pick(kSpeeds);
    Head('#');
    out_.Put("Connect");
    if (*speed) {
      out_.Char(' ');
      out_.Put(speed);
    }
    End();
    return *speed ? atoi(speed) : 300;
  }
  void Introduce(const Node& node, bool withDomain) {
    Head('*');
    out_.Put(node.systemName);
    out_.Put(" (");
    if (rnd_.ChanceMille(30) && node.address.find(':') != std::string::npos)
      out_.Put(node.address.substr(node.address.find(':') + 1));  // no zone
    else
      out_.Put(node.address);
    if (withDomain) out_.Put(node.domain);
    out_.Char(')');
    End();
    Head('*');
    out_.Put("Remote Uses ");
    out_.Put(rnd_.Pick(kRemoteMailers));
    End();
    Head(':');
    out_.Put("Sysop : ");
    out_.Put(node.sysop);
    End();
  }
  void SessionEnd() {
    int roll = rnd_.Range(1, 100);
    Line('*', roll <= 50   ? "End of EMSI Session"
              : roll <= 90 ? "End of WaZOO Session"
                           : "End of FTS-0001 compatible session");
  }
  void SessionWith(const Node& node, double started, bool charged) {
    int64_t secs = static_cast<int64_t>(clock_ - started);
    if (secs < 0) secs = 0;
    Head('*');
    out_.Put("Session with ");
    out_.Put(node.address);
    out_.Put(" Time: ");
    out_.Two(static_cast<int>(secs / 3600 % 100));
    out_.Char(':');
    out_.Two(static_cast<int>(secs / 60 % 60));
    out_.Char(':');
    out_.Two(static_cast<int>(secs % 60));
    out_.Put(" Cost: $");
    uint64_t cents = charged ? static_cast<uint64_t>(5 + secs * rnd_.Range(1, 4) / 10) : 0;
    out_.Num(cents / 100);
    out_.Char('.');
    out_.Two(static_cast<int>(cents % 100));
    End();
  }

  void OutgoingCall() {
    const Node& node = PickNode();
    Head('*');
    out_.Put("Processing node ");
    out_.Put(node.address);
    out_.Put(node.domain);
    if (rnd_.Chance(10)) {
      out_.Put(" (");
      out_.Put(node.systemName);
      out_.Char(')');
    } else {
      out_.Put(" -- ");
      out_.Put(node.systemName);
    }
    End();
    if (rnd_.Chance(30)) Line(' ', "Dialing 1-612-555-0142");
    for (int i = rnd_.Range(0, 4) - 1; i > 0; --i) {
      static const char* const kBusy[] = {"No Carrier", "No Carrier", "Busy", "No Answer"};
      Line('#', rnd_.Pick(kBusy));
    }
    int roll = rnd_.Range(1, 1000);
    if (roll <= 120) {
      if (rnd_.Chance(60)) Line('#', "No Carrier");
      Line('+', "End of connection attempt");
      return;
    }
    if (roll <= 150) {
      Line('#', "No Dial Tone");
      return;
    }
    if (roll <= 165) {
      Line('!', "Connection attempt aborted");
      Line('+', "End of connection attempt");
      return;
    }
    if (roll <= 190) {  // the other side called first: an incoming session follows
      if (rnd_.Chance(50)) {
        Line(':', "Incoming call, dial aborted");
      } else {
        Head(' ');
        out_.Put("Other node sending to ");
        out_.Put(node.address);
        End();
      }
      IncomingMailer();
      return;
    }
    double started = clock_;
    int speed = Connect();
    Introduce(node, true);
    int fate = rnd_.Range(1, 100);
    if (fate <= 3) {
      Line('!', "No YOOHOO/2U2");
      return;
    }
    Transfers(node, speed);
    if (fate <= 6) {
      Line(' ', "Too many errors");
    } else if (fate <= 10) {
      Line('*', "Lost Carrier");
    } else if (fate <= 12) {
      Line('!', "No Send - Remote Hung Up");
    } else {
      SessionEnd();
    }
    if (fate > 4) SessionWith(node, started, !rnd_.Chance(15));
  }

  void IncomingMailer() {
    const Node& node = PickNode();
    double started = clock_;
    int speed = Connect();
    Introduce(node, rnd_.Chance(50));
    int fate = rnd_.Range(1, 100);
    if (fate <= 3) {
      Head('!');
      out_.Put("Password Error from ");
      out_.Put(node.address);
      out_.Put(": His='SECRET' Ours='OTHER'");
      End();
      Line('*', "Lost Carrier");
      return;
    }
    Transfers(node, speed);
    if (fate <= 6) {
      Line('!', "Timeout");
      return;
    }
    if (fate <= 9) {
      Line('*', "Lost Carrier");
      return;
    }
    SessionEnd();
    if (rnd_.Chance(60)) SessionWith(node, started, rnd_.Chance(10));
  }

  // Returns true when the caller was handed to the BBS by exiting, which
  // ends the mailer run without an end line.
  bool BbsCaller() {
    int speed = Connect();
    (void)speed;
    if (rnd_.Chance(3)) {
      Line('!', "Disconnecting nuisance caller");
      return false;
    }
    if (rnd_.Chance(25)) {
      Line(':', "Spawning BBS");
      clock_ += rnd_.Range(60, 1800) * maxStep_ / 20;
      Line(':', "Returned from BBS");
      return false;
    }
    Head(':');
    out_.Put("Exiting to BBS with errorlevel ");
    out_.Num(static_cast<uint64_t>(speed / 100));
    End();
    clock_ += rnd_.Range(60, 1800) * maxStep_ / 20;
    return true;
  }

  void Noise() {
    int roll = rnd_.Range(1, 100);
    if (roll <= 70) {
      Head(*rnd_.Pick(kMarks));
      out_.Put(rnd_.Pick(kNoise));
      End();
    } else if (roll <= 85) {  // terminal mode: another tag, maybe a BINK path
      Head(' ', "TERM");
      out_.Put("Uploading C:\\BINK\\UPLOAD\\");
      out_.Put(rnd_.Pick(kFileNames));
      End();
    } else if (roll <= 95) {
      Head(':');
      out_.Put("Aka   : 1:");
      out_.Num(static_cast<uint64_t>(rnd_.Range(100, 999)));
      out_.Char('/');
      out_.Num(static_cast<uint64_t>(rnd_.Range(1, 99)));
      End();
    } else {
      End();  // an empty line
    }
  }

  void MailerRun() {
    CatchUp();
    End();  // the mailer leaves an empty line before each start
    Line('+', "begin, BinkleyTerm Ver. 2.60");
    lastWasEnd_ = false;
    for (int events = rnd_.Range(3, 40); events > 0 && out_.Written() < size_; --events) {
      CatchUp();
      int roll = rnd_.Range(1, 100);
      if (roll <= 42) {
        OutgoingCall();
      } else if (roll <= 72) {
        IncomingMailer();
      } else if (roll <= 86) {
        if (BbsCaller()) return;
      } else {
        Noise();
      }
    }
    Line('+', "end, BinkleyTerm Ver. 2.60");
    lastWasEnd_ = true;
  }

  Output& out_;
  Random rnd_{};
  uint64_t size_;
  bool lf_;
  std::vector<Node> nodes_;
  double clock_ = kStart;
  int maxStep_ = 20;
  bool lastWasEnd_ = false;
};

// ---------------------------------------------------------------- binkd

const char* const kBinkdFiles[] = {
    "nodelist.z45", "nodediff.z52",  "files.bbs",       "my holiday.zip", "fidonews.f23",
    "logtool2.zip", "binkd1.1a.tgz", "golded-plus.zip", "echolist.zip",   "policy4.txt",
    "elist.rpt",    "pics2024.zip",  "readme.txt"};
const char* const kBinkdTicArea[] = {"a1b2c3d4.tic", "0f3e2d1c.tic", "tx04f2a1.tic"};
const char* const kRemoteVersions[] = {"binkd/1.1a-115/Linux binkp/1.1",
                                       "binkd/1.0.4/Linux binkp/1.1",
                                       "binkd/1.1a-112/Win32 binkp/1.1",
                                       "Mystic/1.12 A48 binkp/1.0",
                                       "BinkIT/2.41,JSBinkP/4,sbbs3.19c/Linux binkp/1.1",
                                       "Argus/3.210 binkp/1.1",
                                       "binkd/0.9.11/OS2 binkp/1.0"};
const char* const kConnectErrors[] = {"Connection refused", "Connection timed out",
                                      "Network is unreachable", "No route to host"};
const char* const kSessionErrors[] = {"recv: Connection reset by peer", "timeout!",
                                      "recv: connection closed by foreign host",
                                      "send: Broken pipe"};

// A binkd daemon that runs for a year: a server manager and a client
// manager, and one process per session, several at a time, so the lines of
// different sessions interleave as they do in a real log.  Each session's
// lines are first written into a script of its own (a reused buffer), then
// handed out one line at a time among the others'.  LF line ends, as binkd
// writes them on Unix.
class BinkdGenerator {
 public:
  BinkdGenerator(Output& out, uint64_t seed, uint64_t size, int nodeCount)
      : out_(out), size_(size) {
    rnd_.state = seed * 0x2545F4914F6CDD1Dull + 7;
    nodes_ = MakeNodes(rnd_, nodeCount);
    double lines = static_cast<double>(size) / 78.0;
    double perLine = kYear / (lines > 1 ? lines : 1);
    maxStep_ = perLine > 20 ? 20 : perLine < 1 ? 1 : static_cast<int>(perLine);
  }

  void Run() {
    StartDaemon();
    while (out_.Written() < size_) Step();
    out_.Flush();
  }

 private:
  static constexpr double kYear = 365.0 * 86400.0;
  static constexpr double kStart = 7 * 3600;
  static constexpr int kSlots = 8;

  // The lines of one running session, each "MWmessage\n": M the mark, W who
  // writes it (S the session, C the client manager, V the server manager).
  struct Script {
    std::string text;
    size_t next = 0;
    uint64_t pid = 0;
    bool running = false;
  };

  void CatchUp() {
    double target = kStart + (kYear - 86400.0) * static_cast<double>(out_.Written()) /
                                 static_cast<double>(size_);
    if (clock_ < target) clock_ = target;
  }

  void Write(char mark, uint64_t pid, std::string_view message) {
    clock_ += rnd_.Range(0, maxStep_);
    PutLineStart(out_, mark, clock_);
    out_.Char('[');
    out_.Num(pid);
    out_.Put("] ");
    out_.Put(message);
    out_.Char('\n');
  }

  void StartDaemon() {
    CatchUp();
    serverPid_ = NextPid();
    clientPid_ = NextPid();
    out_.Char('\n');  // binkd writes an empty line before its first line
    Write(' ', serverPid_, "BEGIN, binkd/1.1a-115/Linux -C /etc/binkd/binkd.conf");
    Write(' ', serverPid_, "servmgr started");
    Write('-', serverPid_, "servmgr listen on *:24554");
    Write(' ', clientPid_, "clientmgr started");
  }

  uint64_t NextPid() {
    pid_ += static_cast<uint64_t>(rnd_.Range(1, 4));
    if (pid_ > 32767) pid_ = 300;  // the pid counter wraps
    return pid_;
  }

  void Step() {
    int running = 0;
    for (const Script& s : slots_) running += s.running;
    if (running == 0 && rnd_.ChanceMille(3)) {  // a restart of the daemon
      Write('!', serverPid_,
            "got signal #15. Killing " + std::to_string(clientPid_) + " and quitting...");
      StartDaemon();
      return;
    }
    if (running < kSlots && (running == 0 || rnd_.Chance(running == 1 ? 20 : 5))) {
      CatchUp();
      for (Script& s : slots_) {
        if (!s.running) {
          MakeSession(s);
          return;
        }
      }
    }
    if (rnd_.ChanceMille(4)) {
      std::string line = PickNode().address + "@fidonet busy, skipping";
      Write(' ', clientPid_, line);
      return;
    }
    // One line of a running session, picked at random.
    int pick = static_cast<int>(rnd_.Below(static_cast<uint32_t>(running)));
    for (Script& s : slots_) {
      if (!s.running || pick-- > 0) continue;
      const size_t end = s.text.find('\n', s.next);
      const char mark = s.text[s.next];
      const char who = s.text[s.next + 1];
      const uint64_t pid = who == 'S' ? s.pid : who == 'C' ? clientPid_ : serverPid_;
      Write(mark, pid, std::string_view(s.text).substr(s.next + 2, end - s.next - 2));
      s.next = end + 1;
      if (s.next >= s.text.size()) s.running = false;
      return;
    }
  }

  const Node& PickNode() {
    uint32_t n = static_cast<uint32_t>(nodes_.size());
    uint64_t a = rnd_.Below(n), b = rnd_.Below(n);
    return nodes_[a * b / n];
  }

  // ---- script building

  std::string* t_ = nullptr;  // the script being written
  void Begin(char mark, char who) {
    *t_ += mark;
    *t_ += who;
  }
  void L(char mark, char who, std::string_view message) {
    Begin(mark, who);
    *t_ += message;
    *t_ += '\n';
  }
  void Num(uint64_t v) { *t_ += std::to_string(v); }
  void HexName(int digits) {
    static const char kDigits[] = "0123456789abcdef";
    uint64_t v = rnd_.Next();
    for (int i = 0; i < digits; ++i) *t_ += kDigits[(v >> (4 * i)) & 15];
  }
  // A binkp name: a blank travels as "\x20".
  static std::string Escaped(std::string_view name) {
    std::string out;
    for (char c : name) {
      if (c == ' ')
        out += "\\x20";
      else
        out += c;
    }
    return out;
  }
  void Cps(uint64_t size) {  // "SIZE, CPS CPS" as binkd computes it
    uint64_t rate = static_cast<uint64_t>(rnd_.Range(2000, 900000));
    uint64_t secs = size / rate;
    if (secs == 0) secs = 1;
    char buf[48];
    snprintf(buf, sizeof buf, "%llu, %.2f CPS, ", static_cast<unsigned long long>(size),
             static_cast<double>(size) / static_cast<double>(secs));
    *t_ += buf;
  }
  void Ip() {
    Num(static_cast<uint64_t>(rnd_.Range(1, 223)));
    for (int i = 0; i < 3; ++i) {
      *t_ += '.';
      Num(static_cast<uint64_t>(rnd_.Range(0, 255)));
    }
  }
  void Close(bool client) {
    L(' ', 'S', "session closed, quitting...");
    Begin(' ', client ? 'C' : 'V');
    *t_ += "rc(";
    Num(current_->pid);
    *t_ += ")=0\n";
  }
  void Done(bool out, const std::string& address, bool ok) {
    Begin('+', 'S');
    *t_ += out ? "done (to " : "done (from ";
    *t_ += address;
    *t_ += ok ? ", OK, S/R: " : ", failed, S/R: ";
    Num(filesSent_);
    *t_ += '/';
    Num(filesReceived_);
    *t_ += " (";
    Num(bytesSent_);
    *t_ += '/';
    Num(bytesReceived_);
    *t_ += " bytes))\n";
  }
  void RemoteInfo(const Node& node) {
    Begin('-', 'S');
    *t_ += "SYS ";
    *t_ += node.systemName;
    *t_ += '\n';
    Begin('-', 'S');
    *t_ += "ZYZ ";
    *t_ += node.sysop;
    *t_ += '\n';
    if (rnd_.Chance(50)) L('-', 'S', "LOC Springfield");
    if (rnd_.Chance(30)) L('-', 'S', "NDL 115200,TCP,BINKP");
    if (rnd_.Chance(40)) L('-', 'S', "TIME Sun, 31 Dec 2023 23:58:41 +0100");
    Begin('-', 'S');
    *t_ += "VER ";
    *t_ += rnd_.Pick(kRemoteVersions);
    *t_ += '\n';
    // A remote's own text that imitates a transfer line (it carries the "-" mark).
    if (rnd_.ChanceMille(20)) L('-', 'S', "sent: /x (999999999, 1.00 CPS, 1:1/1@fidonet)");
  }

  void SendOne(const std::string& address) {
    int kind = rnd_.Range(1, 100);
    uint64_t size;
    std::string path, name;
    const size_t start = t_->size();
    Begin('+', 'S');
    *t_ += "sending ";
    if (kind <= 45) {  // netmail or echomail packet, under a random .pkt name
      *t_ += "/var/spool/ftn/outb/";
      HexName(8);
      *t_ += rnd_.Chance(85) ? ".out" : rnd_.Chance(50) ? ".hut" : ".iut";
      size = static_cast<uint64_t>(rnd_.Range(300, 250000));
    } else if (kind <= 80) {  // an arcmail bundle
      *t_ += "/var/spool/ftn/outb/";
      HexName(8);
      const char* day = rnd_.Pick(kDays);
      *t_ += '.';
      *t_ += static_cast<char>(day[0] | 0x20);
      *t_ += static_cast<char>(day[1] | 0x20);
      Num(static_cast<uint64_t>(rnd_.Range(0, 9)));
      size = static_cast<uint64_t>(rnd_.Range(1000, 600000));
    } else {
      *t_ += "/home/ftn/files/";
      *t_ += rnd_.Pick(kBinkdFiles);
      size =
          rnd_.ChanceMille(2) ? 5000000000ull : static_cast<uint64_t>(rnd_.Range(2000, 20000000));
    }
    path = t_->substr(start + 2 + 8);
    const std::string_view ext = std::string_view(path).substr(path.rfind('.'));
    const bool packet = ext == ".out" || ext == ".hut" || ext == ".iut";
    *t_ += " as ";
    if (packet) {
      const size_t at = t_->size();
      HexName(8);
      *t_ += ".pkt";
      name = t_->substr(at);
    } else {
      name = path.substr(path.rfind('/') + 1);
      *t_ += Escaped(name);
    }
    *t_ += " (";
    Num(size);
    *t_ += ")\n";
    if (!packet && rnd_.Chance(6)) {
      Begin('+', 'S');
      *t_ += Escaped(name);
      *t_ += " skipped by remote\n";
      return;
    }
    if (!packet && rnd_.Chance(5)) {
      Begin('+', 'S');
      *t_ += "sending ";
      *t_ += Escaped(name);
      *t_ += " from ";
      Num(size / 3);
      *t_ += '\n';
    }
    pendingSent_ += "+Ssent: " + path + " (";
    std::string* keep = t_;
    t_ = &pendingSent_;
    Cps(size);
    t_ = keep;
    pendingSent_ += address + ")\n";
    filesSent_ += 1;
    bytesSent_ += size;
  }

  void ReceiveOne(const std::string& address) {
    int kind = rnd_.Range(1, 100);
    std::string name;
    uint64_t size;
    if (kind <= 40) {
      const size_t at = t_->size();
      HexName(8);
      name = t_->substr(at) + ".pkt";
      t_->resize(at);
      size = static_cast<uint64_t>(rnd_.Range(200, 250000));
    } else if (kind <= 75) {
      const size_t at = t_->size();
      HexName(8);
      name = t_->substr(at) + "." + rnd_.Pick(kDays) + std::to_string(rnd_.Range(0, 9));
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
      t_->resize(at);
      size = static_cast<uint64_t>(rnd_.Range(1000, 600000));
    } else if (kind <= 85) {
      name = rnd_.Pick(kBinkdTicArea);
      size = static_cast<uint64_t>(rnd_.Range(300, 1200));
    } else {
      name = Escaped(rnd_.Pick(kBinkdFiles));
      size = static_cast<uint64_t>(rnd_.Range(2000, 20000000));
    }
    if (rnd_.Chance(4)) {  // refused or already here: nothing moves
      if (rnd_.Chance(50)) {
        L('?', 'S',
          "skipping " + name + " (non-destructive, " + std::to_string(size) +
              " byte(s), mask *.mkv)");
      } else {
        L('+', 'S',
          "already have " + name + " (/var/spool/ftn/inb/" + name + ", " + std::to_string(size) +
              " byte(s))");
      }
      return;
    }
    uint64_t offset = 0;
    if (size > 100000 && rnd_.Chance(4)) {
      offset = size / 2;
      L('+', 'S', "have " + std::to_string(offset) + " byte(s) of " + name);
    }
    L('-', 'S',
      "receiving " + name + " (" + std::to_string(size) + " byte(s), off " +
          std::to_string(offset) + ")");
    // What was sent meanwhile is confirmed between the receives.
    FlushSomeSent();
    L('+', 'S', name + " -> /var/spool/ftn/inb/" + name);
    Begin('+', 'S');
    *t_ += "rcvd: ";
    *t_ += name;
    *t_ += " (";
    Cps(size);
    *t_ += address;
    *t_ += ")\n";
    filesReceived_ += 1;
    bytesReceived_ += size;
  }

  void FlushSomeSent() {
    while (!pendingSent_.empty() && rnd_.Chance(60)) {
      const size_t end = pendingSent_.find('\n');
      *t_ += std::string_view(pendingSent_).substr(0, end + 1);
      pendingSent_.erase(0, end + 1);
    }
  }

  void Transfers(const std::string& address) {
    filesSent_ = filesReceived_ = bytesSent_ = bytesReceived_ = 0;
    pendingSent_.clear();
    int sends = rnd_.Range(0, 5), receives = rnd_.Range(0, 5);
    while (sends > 0 || receives > 0) {
      if (sends > 0 && (receives == 0 || rnd_.Chance(50))) {
        SendOne(address);
        --sends;
      } else {
        ReceiveOne(address);
        --receives;
      }
    }
    *t_ += pendingSent_;
    pendingSent_.clear();
  }

  void Outgoing(const Node& node) {
    const std::string address = node.address + "@fidonet";
    L('+', 'S', "call to " + address);
    Begin(' ', 'S');
    *t_ += "trying f";
    Num(node.node);
    *t_ += ".n";
    Num(node.net);
    *t_ += ".z2.binkp.net [";
    Ip();
    *t_ += "]...\n";
    int roll = rnd_.Range(1, 100);
    if (roll <= 12) {
      Begin('?', 'S');
      *t_ += "connection to " + address + " failed: " + rnd_.Pick(kConnectErrors) + "\n";
      Close(true);
      return;
    }
    if (roll <= 15) {
      L('+', 'S', "getaddrinfo failed: Name or service not known (-2)");
      Close(true);
      return;
    }
    L(' ', 'S', "connected");
    Begin('+', 'S');
    *t_ += "outgoing session with f";
    Num(node.node);
    *t_ += ".binkp.net:24554 [";
    Ip();
    *t_ += "]\n";
    L('-', 'S', "OPT CRAM-MD5-5d41402abc4b2a76b9719d911017c592");
    RemoteInfo(node);
    L('+', 'S', "addr: " + address);
    if (rnd_.Chance(20))
      L('+', 'S', "addr: " + node.address.substr(0, node.address.find('/')) + "/0@fidonet");
    filesSent_ = filesReceived_ = bytesSent_ = bytesReceived_ = 0;
    if (roll <= 19) {
      L('?', 'S', "got M_BSY: Too many servers");
      Done(true, address, false);
      Close(true);
      return;
    }
    if (roll <= 21) {
      L('?', 'S', "rerror: Bad password");
      Done(true, address, false);
      Close(true);
      return;
    }
    if (roll <= 22) {  // every AKA of the remote is in a session here already
      L('?', 'S', "no AKAs in common domains or all AKAs are busy");
      Done(true, address, false);
      Close(true);
      return;
    }
    if (rnd_.Chance(70)) L('+', 'S', "pwd protected session (MD5)");
    Transfers(address);
    if (rnd_.Chance(1)) {  // killed mid-session: no done line, the manager tells
      Killed(true);
      return;
    }
    const bool failed = rnd_.Chance(5);
    if (failed) L('?', 'S', rnd_.Pick(kSessionErrors));
    Done(true, address, !failed);
    Close(true);
  }

  void Killed(bool client) {
    Begin('+', client ? 'C' : 'V');
    *t_ += "process ";
    Num(current_->pid);
    *t_ += rnd_.Chance(50) ? " exited by signal 9\n" : " exited by signal 15\n";
  }

  void Incoming(const Node& node) {
    const std::string address = node.address + "@fidonet";
    Begin('-', 'V');
    *t_ += "incoming from ";
    const size_t ipAt = t_->size();
    Ip();
    const std::string ip = t_->substr(ipAt);
    *t_ += " (";
    Num(static_cast<uint64_t>(rnd_.Range(1024, 65535)));
    *t_ += ")\n";
    L('+', 'S', "incoming session with " + ip);
    filesSent_ = filesReceived_ = bytesSent_ = bytesReceived_ = 0;
    int roll = rnd_.Range(1, 100);
    if (roll <= 5) {  // a port scanner or a caller that hangs up at once
      L('?', 'S', "recv: connection closed by foreign host");
      L('+', 'S', "done (?, failed, S/R: 0/0 (0/0 bytes))");
      Close(false);
      return;
    }
    RemoteInfo(node);
    L('-', 'S', "OPT NDA EXTCMD GZ");
    L('+', 'S', "addr: " + address);
    if (roll <= 8) {
      L('?', 'S', "`CRAM-MD5-0a9b8c7d6e5f40312233445566778899': incorrect password");
      Done(false, address, false);
      Close(false);
      return;
    }
    if (roll <= 9) {  // a call collision: the link is in a session with us already
      L('?', 'S', "Secure AKA " + address + " busy, drop the session");
      L('+', 'S', "done (?, failed, S/R: 0/0 (0/0 bytes))");
      Close(false);
      return;
    }
    if (rnd_.Chance(70)) L('+', 'S', "pwd protected session (MD5)");
    Transfers(address);
    if (rnd_.Chance(1)) {
      Killed(false);
      return;
    }
    const bool failed = rnd_.Chance(5);
    if (failed) L('?', 'S', rnd_.Pick(kSessionErrors));
    Done(false, address, !failed);
    Close(false);
  }

  void MakeSession(Script& s) {
    s.text.clear();
    s.next = 0;
    s.pid = NextPid();
    s.running = true;
    t_ = &s.text;
    current_ = &s;
    const Node& node = PickNode();
    if (rnd_.Chance(55)) {
      Outgoing(node);
    } else {
      Incoming(node);
    }
  }

  Output& out_;
  Random rnd_{};
  uint64_t size_;
  std::vector<Node> nodes_;
  double clock_ = kStart;
  int maxStep_ = 20;
  uint64_t pid_ = 3000;
  uint64_t serverPid_ = 0, clientPid_ = 0;
  Script slots_[kSlots];
  Script* current_ = nullptr;
  std::string pendingSent_;
  uint64_t filesSent_ = 0, filesReceived_ = 0, bytesSent_ = 0, bytesReceived_ = 0;
};

// --format binkd-calls: nothing but binkd's "call to" lines, the log of a
// daemon that polls its uplinks every few seconds and never gets through
// (each line is an outgoing call and a message record of its own).  The
// clock moves two seconds a line and the months wrap, so any size reads.
void CallsOnly(Output& out, uint64_t seed, uint64_t size, int nodeCount) {
  Random rnd{seed};
  const std::vector<Node> nodes = MakeNodes(rnd, nodeCount);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  uint64_t clock = 0;
  while (out.Written() < size) {
    const uint64_t day = clock / 86400;
    const int second = static_cast<int>(clock % 86400);
    out.Put("+ ");
    out.Two(static_cast<int>(day % 28) + 1);
    out.Char(' ');
    out.Put(kMonths[day / 28 % 12]);
    out.Char(' ');
    out.Two(second / 3600);
    out.Char(':');
    out.Two(second / 60 % 60);
    out.Char(':');
    out.Two(second % 60);
    out.Put(" [");
    out.Num(1000 + rnd.Below(30000));
    out.Put("] call to ");
    const Node& n = nodes[rnd.Below(static_cast<uint32_t>(nodes.size()))];
    out.Put(n.address);
    out.Put(n.domain.empty() ? "@fidonet" : n.domain);
    out.Char('\n');
    clock += 2;
  }
  out.Flush();
}

bool ParseSize(const char* text, uint64_t& size) {
  char* end = nullptr;
  double v = strtod(text, &end);
  if (end == text || v < 0) return false;
  switch (*end) {
    case 'k':
    case 'K':
      v *= 1024.0;
      ++end;
      break;
    case 'm':
    case 'M':
      v *= 1024.0 * 1024.0;
      ++end;
      break;
    case 'g':
    case 'G':
      v *= 1024.0 * 1024.0 * 1024.0;
      ++end;
      break;
    default:
      break;
  }
  if (*end == 'B' || *end == 'b') ++end;
  if (*end != '\0') return false;
  size = static_cast<uint64_t>(v);
  return true;
}

int Usage() {
  fprintf(stderr,
          "usage: loggen --seed N --size SIZE[K|M|G] --out FILE [--nodes N] [--lf]\n"
          "              [--format binkley|binkd|binkd-calls]\n"
          "  writes a synthetic mailer log of about SIZE bytes: a Binkley log (CR LF\n"
          "  line ends, or LF with --lf), a binkd log (LF), or a binkd log of nothing\n"
          "  but \"call to\" lines (binkd-calls); the same seed, size,\n"
          "  node count and format give the same bytes.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, size = 0;
  int nodes = 300;
  bool lf = false;
  bool binkd = false;
  bool callsOnly = false;
  const char* outName = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--seed" && hasValue) {
      seed = strtoull(argv[++i], nullptr, 10);
    } else if (a == "--size" && hasValue) {
      if (!ParseSize(argv[++i], size)) return Usage();
    } else if (a == "--out" && hasValue) {
      outName = argv[++i];
    } else if (a == "--nodes" && hasValue) {
      nodes = atoi(argv[++i]);
      if (nodes < 1) return Usage();
    } else if (a == "--lf") {
      lf = true;
    } else if (a == "--format" && hasValue) {
      std::string_view format = argv[++i];
      if (format != "binkley" && format != "binkd" && format != "binkd-calls") return Usage();
      binkd = format == "binkd";
      callsOnly = format == "binkd-calls";
    } else {
      return Usage();
    }
  }
  if (outName == nullptr || size == 0) return Usage();
  int fd = strcmp(outName, "-") == 0 ? 1 : open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    perror(outName);
    return 1;
  }
  Output out(fd);
  if (callsOnly) {
    CallsOnly(out, seed, size, nodes);
  } else if (binkd) {
    BinkdGenerator gen(out, seed, size, nodes);
    gen.Run();
  } else {
    Generator gen(out, seed, size, nodes, lf);
    gen.Run();
  }
  if (fd != 1 && close(fd) != 0) {
    perror(outName);
    return 1;
  }
  return 0;
}
