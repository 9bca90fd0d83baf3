// loggen: writes a synthetic mailer activity log for measuring the analyser.
//
//   loggen --seed N --size SIZE --out FILE [--nodes N] [--lf]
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
  int Range(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }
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

const char* const kFirstWords[] = {"Silver", "Northern", "Midnight", "Lost", "Crystal", "Iron",
                                   "Blue", "Golden", "Hidden", "Electric", "Quiet", "Red",
                                   "Old", "Wizard's", "Thunder", "Digital", "Lonely", "Prairie"};
const char* const kSecondWords[] = {"Keep", "Harbor", "Express", "Castle", "Station", "Valley",
                                    "Tower", "Exchange", "Lair", "Outpost", "Garden", "Connection",
                                    "Board", "Haven", "Archive", "Link"};
const char* const kSuffixes[] = {"BBS", "", "Online", "Opus", "RBBS", "Systems"};
const char* const kFirstNames[] = {"John", "Mary", "Bob", "Alice", "Ken", "Linda", "Tom",
                                   "Susan", "Dave", "Carol", "Rick", "Janet", "Vince", "Ole"};
const char* const kLastNames[] = {"Smith", "Jones", "Miller", "Brown", "Davis", "Wilson",
                                  "Moore", "Taylor", "Hansen", "Garcia", "Clark", "Lewis"};
const char* const kRemoteMailers[] = {"BinkleyTerm Version 2.50", "BinkleyTerm Version 2.60",
                                      "FrontDoor Version 2.02", "D'Bridge Version 1.30",
                                      "SEAdog Version 4.51", "Opus Version 1.73a"};
const char* const kSpeeds[] = {"14400/ARQ/V42bis", "14400/ARQ/V42bis", "14400/ARQ",
                               "9600/ARQ/V42bis", "9600/ARQ", "2400", "2400/ARQ", "2400",
                               "1200", "38400/ARQ/V42BIS", "19200/ARQ", "12000/ARQ",
                               "16800/ARQ/V42bis", "4800", "7200/ARQ", ""};
const char* const kMailExts[] = {"OUT", "OUT", "OUT", "CUT", "HUT", "DUT"};
const char* const kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
const char* const kFileNames[] = {"NODELIST.A45", "NODEDIFF.A52", "PKZ204G.EXE", "FILES.ZIP",
                                  "BT260.ZIP", "ALLFILES.LZH", "SPACE.MOD", "FONTS.PKG",
                                  "FDN9301.ZIP", "README.TXT", "GAMES12.ARJ", "SUNDAY.SUN",
                                  "TOLVEX2.ZIP", "SCAN102.ZIP", "POLICY4.ZIP", "ECHOLIST.ZIP"};
const char* const kFileDirs[] = {"D:\\FILES\\UTIL\\", "D:\\FILES\\NODELIST\\", "E:\\DL\\GAMES\\",
                                 "D:\\FILES\\FIDO\\", "C:\\BBS\\FILES\\"};
const char* const kNoise[] = {"Dialing 1-612-555-0199", "Modem response: RING",
                              "Init strings sent to modem", "Event 3 started", "510240 bytes free",
                              "Nothing to send", "Outbound scan complete", "Writing ERRORLEVEL",
                              "External mail scanned", "Delaying 30 seconds"};
const char* const kMarks[] = {" ", ">", "&", ":", " "};

struct Node {
  std::string address;      // as logged in "Processing node" and "Session with"
  std::string domain;       // "" or "@fidonet" and the like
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
      n.address = std::to_string(rnd.Range(1000, 9999)) + ":" + std::to_string(rnd.Range(10000, 65000)) +
                  "/" + std::to_string(rnd.Range(1000, 9999)) + "." + std::to_string(rnd.Range(100, 999));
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
    int64_t t = static_cast<int64_t>(clock_);
    int64_t dayOfYear = (t / 86400) % 365;
    int secs = static_cast<int>(t % 86400);
    int month = 0;
    while (dayOfYear >= kMonthDays[month]) dayOfYear -= kMonthDays[month++];
    out_.Char(mark);
    out_.Char(' ');
    out_.Two(static_cast<int>(dayOfYear) + 1);
    out_.Char(' ');
    out_.Put(kMonths[month]);
    out_.Char(' ');
    out_.Two(secs / 3600);
    out_.Char(':');
    out_.Two(secs / 60 % 60);
    out_.Char(':');
    out_.Two(secs % 60);
    out_.Char(' ');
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
    static const char* const kSent[] = {"Sent-Z ", "Sent-Z ", "Sent-Z ", "Sent-H/32 ", "Sent-Z/32 ",
                                        "Sent-H  ", "Sent-J "};
    static const char* const kRecv[] = {"Received-Z ", "Received-Z ", "Received-Z ",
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
    Line('*', roll <= 50 ? "End of EMSI Session" : roll <= 90 ? "End of WaZOO Session"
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

bool ParseSize(const char* text, uint64_t& size) {
  char* end = nullptr;
  double v = strtod(text, &end);
  if (end == text || v < 0) return false;
  switch (*end) {
    case 'k': case 'K': v *= 1024.0; ++end; break;
    case 'm': case 'M': v *= 1024.0 * 1024.0; ++end; break;
    case 'g': case 'G': v *= 1024.0 * 1024.0 * 1024.0; ++end; break;
    default: break;
  }
  if (*end == 'B' || *end == 'b') ++end;
  if (*end != '\0') return false;
  size = static_cast<uint64_t>(v);
  return true;
}

int Usage() {
  fprintf(stderr,
          "usage: loggen --seed N --size SIZE[K|M|G] --out FILE [--nodes N] [--lf]\n"
          "  writes a synthetic mailer log of about SIZE bytes (CR LF line ends, or LF\n"
          "  with --lf); the same seed, size and node count give the same bytes.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, size = 0;
  int nodes = 300;
  bool lf = false;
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
  Generator gen(out, seed, size, nodes, lf);
  gen.Run();
  if (fd != 1 && close(fd) != 0) {
    perror(outName);
    return 1;
  }
  return 0;
}
