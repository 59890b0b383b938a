// Archives sent to the simulated controller and its current project read
// back, through the exports, over loopback TCP and a pseudo-terminal. The
// requests' heads and the transformed archive's first bytes are written out
// by hand from the formats; the controller checks every archive it takes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "controller.h"
#include "pack/archive.h"
#include "pack_fixtures.h"
#include "pty_server.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace {

using namespace packtest;

constexpr uint16_t kFlash = 110, kBuild = 100, kRamRun = 102, kCurrentProject = 302;

// A link to the simulated controller by Ethernet or by serial line.
class SimLink {
 public:
  explicit SimLink(bool serial = false) : tcp_(sim_), pty_(sim_) {
    if (serial) {
      EXPECT_EQ(pty_.Start(), "");
      setenv("QUELVO_COM7", pty_.SlavePath().c_str(), 1);
      EXPECT_EQ(QMC_OpenCom(7, &h_), 0);
    } else {
      EXPECT_EQ(tcp_.Start("127.0.0.1", 0), "");
      EXPECT_EQ(QMC_OpenEth(("127.0.0.1:" + std::to_string(tcp_.Port())).c_str(), &h_), 0);
    }
  }
  ~SimLink() {
    QMC_Close(h_);
    tcp_.Stop();
    pty_.Stop();
  }
  QMC_HANDLE h() const { return h_; }
  qmcsim::Controller &sim() { return sim_; }
  // The command packets of one code that arrived, in order.
  std::vector<Bytes> Sent(uint16_t code) const {
    std::vector<Bytes> out;
    for (const auto &e : sim_.Log())
      if (e.function == 72 && e.code == code) out.push_back(e.bytes);
    return out;
  }
  // What the last download of that code brought, whole.
  Bytes Arrived(uint16_t code, const std::string &name = "") {
    auto b = sim_.Files().Get(code, name);
    return b ? *b : Bytes{};
  }

 private:
  qmcsim::Controller sim_;
  qmcsim::TcpServer tcp_;
  qmcsim::PtyServer pty_;
  QMC_HANDLE h_ = nullptr;
};

// The head of a download start as the transfer format lays it out: length,
// code, the sequence the packet went with, chunk 0, start argument 0, the
// total, the name with its zero (a lone zero without one).
Bytes DownloadStart(uint16_t code, const Bytes &sent, uint32_t total, const std::string &name = "") {
  Bytes b;
  Le16(b, uint16_t(14 + name.size() + 1));
  Le16(b, code);
  b.push_back(sent.size() > 5 ? sent[4] : 0);
  b.push_back(sent.size() > 5 ? sent[5] : 0);
  Le16(b, 0);
  Le16(b, 0);
  Le32(b, total);
  Append(b, name);
  b.push_back(0);
  return b;
}

// A project folder: two programs (the first runs at start-up) and a data
// file, its binary project file "p.qpj" and its image.
struct Project {
  Project() {
    WriteText(dir.Path("main.bas"), "  PRINT 1   ' go\r\nEND\r\n");
    WriteText(dir.Path("aux.bas"), "X = 2\n");
    std::string data;
    for (int i = 0; i < 300; ++i) data += "row " + std::to_string(i) + "\n";
    WriteText(dir.Path("table.dat"), data);
    image = ProjectHeader(3);
    AddEntry(image, "main.bas", 1, 0);
    AddEntry(image, "aux.bas", 1, 0xFF);
    AddEntry(image, "table.dat", 0xFF, 0xFF);
    WriteBytes(Path(), image);
  }
  std::string Path() const { return dir.Path("p.qpj"); }
  // The archive the library builds of it, with or without the cipher.
  Bytes Archive(uint8_t cipher) const {
    quelvo::ByteVec a;
    EXPECT_EQ(quelvo::Qar_Build(Path().c_str(), &a, "pw", cipher, 9), 0);
    return Bytes(a.begin(), a.end());
  }
  TempDir dir;
  Bytes image;
};

// The transformed form's header bytes worked out by hand: every byte b
// becomes 0x6D - b, so "QAR\0" reads 1C 2C 1B 6D and a flag of 1 reads 6C.
void ExpectTransformedHead(const Bytes &arrived, uint32_t size, uint8_t cipher) {
  ASSERT_GE(arrived.size(), 32u);
  EXPECT_EQ(Bytes(arrived.begin(), arrived.begin() + 4), (Bytes{0x1C, 0x2C, 0x1B, 0x6D}));
  Bytes size_bytes;
  Le32(size_bytes, size);
  for (uint8_t &b : size_bytes) b = uint8_t(0x6D - b);
  EXPECT_EQ(Bytes(arrived.begin() + 4, arrived.begin() + 8), size_bytes);
  EXPECT_EQ(arrived[8], uint8_t(0x6D - cipher));
}

TEST(ArchiveDownload, EncipheredFileRunsFromRamInTheTransformedForm) {
  Project p;
  SimLink link;
  const std::string qar = p.dir.Path("a.qar");
  ASSERT_EQ(QMC_MakeQar(p.Path().c_str(), qar.c_str(), "pw", 9), 0);
  const Bytes file = ReadBytes(qar);
  ASSERT_EQ(file.size() % 32, 0u);

  ASSERT_EQ(QMC_DownQarToRamAndRun(link.h(), qar.c_str()), 0);
  const auto starts = link.Sent(kRamRun);
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0], DownloadStart(kRamRun, starts[0], uint32_t(file.size())));
  const Bytes arrived = link.Arrived(kRamRun);
  ASSERT_EQ(arrived.size(), file.size());
  ExpectTransformedHead(arrived, uint32_t(file.size()), 1);
  quelvo::QarContents c;
  ASSERT_EQ(quelvo::Qar_Read(arrived.data(), arrived.size(), &c), 0);
  EXPECT_EQ(c.value, 9u);
  EXPECT_EQ(link.sim().Archives().LastCode(), kRamRun);
  EXPECT_EQ(link.sim().Archives().Running(), std::vector<std::string>{"main.bas"});

  // The memory form of the same enciphered archive sends the same bytes.
  ASSERT_EQ(QMC_DownMemQarToRamAndRun(link.h(), file.data(), uint32_t(file.size())), 0);
  EXPECT_EQ(link.Arrived(kRamRun), arrived);
}

TEST(ArchiveDownload, TransformedArchiveGoesToRamUnchanged) {
  Project p;
  SimLink link;
  const Bytes archive = p.Archive(0);
  ASSERT_NE(archive.size() % 32, 0u) << "a size the cipher would have rounded";
  ASSERT_EQ(QMC_DownMemQarToRamAndRun(link.h(), archive.data(), uint32_t(archive.size())), 0);
  EXPECT_EQ(link.Arrived(kRamRun), archive);
  ExpectTransformedHead(archive, uint32_t(archive.size()), 0);
  EXPECT_EQ(link.sim().Archives().Running(), std::vector<std::string>{"main.bas"});
}

// An enciphered archive handed over without its last bytes: the copy is
// rounded up and zero-filled, never read past the caller's length (the
// sanitizer build checks), and the rounded length is what is sent.
TEST(ArchiveDownload, ShortEncipheredArchiveIsRoundedInACopy) {
  Project p;
  SimLink link;
  const Bytes whole = p.Archive(1);
  const Bytes cut(whole.begin(), whole.end() - 5);
  QMC_DownMemQarToRamAndRun(link.h(), cut.data(), uint32_t(cut.size()));
  const auto starts = link.Sent(kRamRun);
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0], DownloadStart(kRamRun, starts[0], uint32_t(whole.size())));
}

TEST(ArchiveDownload, RamRunRefusals) {
  Project p;
  SimLink link;
  const Bytes enciphered = p.Archive(1);
  const std::string odd = p.dir.Path("odd.qar"), zeros = p.dir.Path("zeros.qar");
  Bytes longer = enciphered;
  longer.push_back(0);
  WriteBytes(odd, longer);
  WriteBytes(zeros, Bytes(64, 0));
  const Bytes short_one(31, 0x1C);
  struct Case {
    const char *what;
    std::function<int32_t()> call;
    int32_t rc;
  } cases[] = {
      {"file not a whole number of blocks", [&] { return QMC_DownQarToRamAndRun(link.h(), odd.c_str()); },
       QMC_ERR_FILE},
      {"file that deciphers to no archive", [&] { return QMC_DownQarToRamAndRun(link.h(), zeros.c_str()); },
       QMC_ERR_FILE},
      {"missing file", [&] { return QMC_DownQarToRamAndRun(link.h(), p.dir.Path("none.qar").c_str()); },
       QMC_ERR_FILE_NOT_EXIST},
      {"null path", [&] { return QMC_DownQarToRamAndRun(link.h(), nullptr); }, QMC_ERR_ARGUMENT},
      {"memory under 32 bytes", [&] { return QMC_DownMemQarToRamAndRun(link.h(), short_one.data(), 31); },
       QMC_ERR_FILE},
      {"null memory", [&] { return QMC_DownMemQarToRamAndRun(link.h(), nullptr, 64); }, QMC_ERR_ARGUMENT},
      {"empty memory", [&] { return QMC_DownMemQarToRamAndRun(link.h(), enciphered.data(), 0); }, QMC_ERR_ARGUMENT},
      {"flash: null memory", [&] { return QMC_DownMemQar(link.h(), nullptr, 64, "P"); }, QMC_ERR_ARGUMENT},
      {"flash: missing file", [&] { return QMC_DownQar(link.h(), p.dir.Path("none.qar").c_str(), "P"); },
       QMC_ERR_FILE_NOT_EXIST},
  };
  for (const Case &c : cases) EXPECT_EQ(c.call(), c.rc) << c.what;
  EXPECT_TRUE(link.Sent(kRamRun).empty());
  EXPECT_TRUE(link.Sent(kFlash).empty());
}

// To flash the archive goes as it is stored, under the controller's name;
// the controller's current project then reads back as the archive's image.
TEST(ArchiveDownload, FlashKeepsTheStoredFormAndTheProjectReadsBack) {
  Project p;
  SimLink link;
  const std::string qar = p.dir.Path("a.qar");
  ASSERT_EQ(QMC_MakeQar(p.Path().c_str(), qar.c_str(), nullptr, 0), 0);
  const Bytes file = ReadBytes(qar);
  ASSERT_EQ(QMC_DownQar(link.h(), qar.c_str(), "PROJ"), 0);
  const auto starts = link.Sent(kFlash);
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0], DownloadStart(kFlash, starts[0], uint32_t(file.size()), "PROJ"));
  EXPECT_EQ(link.Arrived(kFlash, "PROJ"), file);
  EXPECT_EQ(link.sim().Archives().LastCode(), kFlash);
  EXPECT_TRUE(link.sim().Archives().Running().empty()) << "flash downloads run nothing";

  const Bytes transformed = p.Archive(0);
  ASSERT_EQ(QMC_DownMemQar(link.h(), transformed.data(), uint32_t(transformed.size()), nullptr), 0);
  EXPECT_EQ(link.Arrived(kFlash), transformed);

  // The image as the archive holds it: lengths and hashes filled in.
  quelvo::QarContents c;
  ASSERT_EQ(quelvo::Qar_Read(file.data(), file.size(), &c), 0);
  const Bytes image(c.Image(), c.Image() + p.image.size());
  uint8_t buffer[QMC_QPJ_MAX_IMAGE];
  uint32_t length = 0;
  ASSERT_EQ(QMC_UpCurQpjToMem(link.h(), buffer, sizeof buffer, &length), 0);
  ASSERT_EQ(length, image.size());
  EXPECT_EQ(Bytes(buffer, buffer + length), image);
  const auto ups = link.Sent(kCurrentProject);
  ASSERT_FALSE(ups.empty());
  EXPECT_EQ(ups[0], (Bytes{9, 0, 0x2E, 0x01, ups[0][4], ups[0][5], 0, 0, 0})) << "upload start, no name";

  uint8_t small[100];
  ASSERT_EQ(QMC_UpCurQpjToMem(link.h(), small, sizeof small, &length), QMC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 100u);
  EXPECT_EQ(Bytes(small, small + 100), Bytes(image.begin(), image.begin() + 100));
  EXPECT_EQ(QMC_UpCurQpjToMem(link.h(), nullptr, 64, &length), QMC_ERR_ARGUMENT);
}

TEST(ArchiveDownload, ControllerRefusalOfADamagedArchiveIsTheResult) {
  Project p;
  SimLink link;
  Bytes damaged = p.Archive(0);
  damaged[damaged.size() - 10] ^= 0x55;  // inside the last body's data: its hash no longer agrees
  EXPECT_EQ(QMC_DownMemQar(link.h(), damaged.data(), uint32_t(damaged.size()), "BAD"),
            int32_t(qmcsim::kStatusBadArchive));
  EXPECT_EQ(link.sim().Archives().LastCode(), uint16_t(0)) << "nothing kept";
}

// The four exports that build and send: the controller receives exactly the
// transformed archive the library builds of the project; a build error is
// returned before anything goes out.
TEST(ArchiveDownload, BuildAndSendTheTransformedArchive) {
  Project p;
  const std::string folder = p.dir.Path();
  Bytes bad_image = ProjectHeader(1);
  AddEntry(bad_image, "table.dat", 1, 0xFF);  // a program must be ".bas"
  const std::string bad = p.dir.Path("bad.qpj");
  WriteBytes(bad, bad_image);
  struct Case {
    const char *name;
    uint16_t code;
    std::function<int32_t(QMC_HANDLE, bool good)> call;
  } cases[] = {
      {"MakeQarAndRamRun", kRamRun,
       [&](QMC_HANDLE h, bool good) { return QMC_MakeQarAndRamRun(h, (good ? p.Path() : bad).c_str(), "pw", 9); }},
      {"MakeQarAndDown", kBuild,
       [&](QMC_HANDLE h, bool good) { return QMC_MakeQarAndDown(h, (good ? p.Path() : bad).c_str(), "pw", 9); }},
      {"MakeQarAndRamRun2", kRamRun,
       [&](QMC_HANDLE h, bool good) {
         return QMC_MakeQarAndRamRun2(h, (good ? p.image : bad_image).data(), folder.c_str(), "pw", 9);
       }},
      {"MakeQarAndDown2", kBuild,
       [&](QMC_HANDLE h, bool good) {
         return QMC_MakeQarAndDown2(h, (good ? p.image : bad_image).data(), folder.c_str(), "pw", 9);
       }},
  };
  const Bytes expected = p.Archive(0);
  for (const Case &c : cases) {
    SimLink link;
    EXPECT_EQ(c.call(link.h(), false), QMC_ERR_FILE) << c.name;
    EXPECT_TRUE(link.Sent(c.code).empty()) << c.name << ": a build error sends nothing";
    ASSERT_EQ(c.call(link.h(), true), 0) << c.name;
    const auto starts = link.Sent(c.code);
    ASSERT_FALSE(starts.empty()) << c.name;
    EXPECT_EQ(starts[0], DownloadStart(c.code, starts[0], uint32_t(expected.size()))) << c.name;
    EXPECT_EQ(link.Arrived(c.code), expected) << c.name;
    EXPECT_EQ(link.sim().Archives().LastCode(), c.code) << c.name;
    const std::vector<std::string> running = c.code == kRamRun ? std::vector<std::string>{"main.bas"}
                                                               : std::vector<std::string>{};
    EXPECT_EQ(link.sim().Archives().Running(), running) << c.name;
    EXPECT_EQ(c.call(nullptr, true), QMC_ERR_HANDLE) << c.name;
  }
  SimLink link;
  EXPECT_EQ(QMC_MakeQarAndDown2(link.h(), nullptr, folder.c_str(), nullptr, 0), QMC_ERR_ARGUMENT);
  EXPECT_EQ(QMC_MakeQarAndDown(link.h(), p.dir.Path("none.qpj").c_str(), nullptr, 0), QMC_ERR_FILE_NOT_EXIST);
}

// A serial link carries the archive in its own small chunks; the controller
// checks it all the same.
TEST(ArchiveDownload, OverASerialLine) {
  Project p;
  SimLink link(true);
  link.sim().Files().SetProposal({true});  // a bare reply: the link's own chunk size
  ASSERT_EQ(QMC_MakeQarAndRamRun(link.h(), p.Path().c_str(), nullptr, 0), 0);
  quelvo::QarContents c;
  const Bytes arrived = link.Arrived(kRamRun);
  ASSERT_EQ(quelvo::Qar_Read(arrived.data(), arrived.size(), &c), 0);
  EXPECT_EQ(c.files.size(), 3u);
  EXPECT_GT(link.Sent(kRamRun).size(), 2u) << "more than one chunk";
  EXPECT_EQ(link.sim().Archives().Running(), std::vector<std::string>{"main.bas"});
  uint8_t buffer[QMC_QPJ_MAX_IMAGE];
  uint32_t length = 0;
  ASSERT_EQ(QMC_UpCurQpjToMem(link.h(), buffer, sizeof buffer, &length), 0);
  EXPECT_EQ(length, p.image.size());
}

}  // namespace
