// The archive and project exports through the shared library's interface,
// and starting a program of the controller's project over loopback TCP.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "controller.h"
#include "base/errors.h"
#include "pack/archive.h"
#include "pack/hashes.h"
#include "pack_fixtures.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace {

using namespace packtest;
namespace err = quelvo::err;

// Runs the simulated controller's TCP server on loopback. Port 0 lets the system choose a free
// port, which Address reads back. An empty string from Start is the success the constructor
// expects.
struct TcpSim {
  TcpSim() : server(controller) { EXPECT_EQ(server.Start("127.0.0.1", 0), ""); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
  // Declared before server so it is constructed first. The server is built from it in the
  // initializer list, and swapping the two members would hand the server an object not yet
  // constructed.
  qmcsim::Controller controller;
  qmcsim::TcpServer server;
};

TEST(ArchiveExports, ProjectsArchivesAndLibraries) {
  TempDir dir;
  WriteText(dir.Path("main.bas"), "  PRINT 1   ' go\r\n");
  WriteText(dir.Path("lib.bas"), "GLOBAL SUB s()\nEND SUB\n");

  uint8_t image[QMC_QPJ_MAX_IMAGE];
  char folder[QMC_FOLDER_MAX];
  ASSERT_EQ(QMC_MakeOneFileQpj(image, folder, dir.Path("main.bas").c_str()), 0);
  EXPECT_EQ(std::string(folder), dir.Path());
  ASSERT_EQ(QMC_MakeRealQpjMem(folder, image), 0);
  // The image header is 64 bytes, and the stored length sits at byte 28 of the first 36-byte
  // entry. The 9 bytes plus their ending zero make 10, and rounding up to a multiple of 4 gives
  // 12.
  EXPECT_EQ(At32(image + 64 + 28), 12u);  // "PRINT 1 \n" is 9 bytes
  ASSERT_EQ(QMC_MakeQar2(image, folder, dir.Path("a.qar").c_str(), "pw", 3), 0);
  const Bytes qar = ReadBytes(dir.Path("a.qar"));
  quelvo::QarContents c;
  ASSERT_EQ(quelvo::Qar_Read(qar.data(), qar.size(), &c), 0);
  EXPECT_EQ(c.cipherFlag, 1);
  EXPECT_EQ(c.value, 3u);

  // 64 header bytes plus one 36-byte entry make the 100 bytes of a one-file binary project.
  WriteBytes(dir.Path("p.qpj"), Bytes(image, image + 100));
  uint8_t filled[100];
  // The filled image needs all 100 bytes, so a 99-byte buffer is refused and exactly 100 is
  // enough.
  EXPECT_EQ(QMC_MakeRealQpj(dir.Path("p.qpj").c_str(), filled, 99), QMC_ERR_BUFFER_TOO_SMALL);
  ASSERT_EQ(QMC_MakeRealQpj(dir.Path("p.qpj").c_str(), filled, 100), 0);
  EXPECT_EQ(Bytes(filled, filled + 100), Bytes(image, image + 100));
  ASSERT_EQ(QMC_MakeQar(dir.Path("p.qpj").c_str(), dir.Path("b.qar").c_str(), "PW", 3), 0);
  EXPECT_EQ(quelvo::Qar_Read(qar.data(), qar.size(), &c), 0);

  WriteText(dir.Path("m.qpj"), "[Controller]\nFiles=1\n[FileList]\nFile1=main.bas\nAutoRun1=0\n");
  ASSERT_EQ(QMC_MakeMultiFileQpj(image, nullptr, dir.Path("m.qpj").c_str()), 0);
  EXPECT_EQ(image[64 + 26], 1);
  EXPECT_EQ(QMC_MakeMultiFileQpj(image, nullptr, dir.Path("none.qpj").c_str()), QMC_ERR_FILE_NOT_EXIST);

  ASSERT_EQ(QMC_MakeQlib(dir.Path("lib.bas").c_str(), dir.Path("lib.qlb").c_str()), 0);
  // x.txt was never written, yet the expected code is the general file error, not the not-exist
  // code given for a missing project.
  EXPECT_EQ(QMC_MakeQlib(dir.Path("x.txt").c_str(), dir.Path("x.qlb").c_str()), QMC_ERR_FILE);
  int32_t type = 0;
  // A library built from BASIC source reports type 2, the same type the reader test gives .qlb
  // entries made with Qlib_Build.
  ASSERT_EQ(QMC_GetQlibFileType(dir.Path("lib.qlb").c_str(), &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(QMC_GetQlibFileType(dir.Path("lib.qlb").c_str(), nullptr), QMC_ERR_ARGUMENT);
  char text[64];
  // Only the GLOBAL declaration line with its newline comes back, not the END SUB after it.
  ASSERT_EQ(QMC_GetQlibGlobalDefine(dir.Path("lib.qlb").c_str(), text, sizeof text), 0);
  EXPECT_STREQ(text, "GLOBAL SUB s()\n");

  uint32_t hash = 0;
  EXPECT_EQ(QMC_CalStringHash("abc", 3, &hash), 0);
  EXPECT_EQ(hash, 3014u);
  const uint8_t ff = 0xFF;
  EXPECT_EQ(QMC_CalStringHash(&ff, 1, &hash), 0);
  EXPECT_EQ(hash, 0xFFFFFFFFu);
  // A null output is refused. Null data is refused for a nonzero length but accepted when the
  // length is zero.
  EXPECT_EQ(QMC_CalStringHash("abc", 3, nullptr), QMC_ERR_ARGUMENT);
  EXPECT_EQ(QMC_CalStringHash(nullptr, 3, &hash), QMC_ERR_ARGUMENT);
  EXPECT_EQ(QMC_CalStringHash(nullptr, 0, &hash), 0);
}

// A project whose list climbs out of its folder, with either separator or
// in GB18030, is refused by every export that reads the list (20011, as any
// bad entry), and nothing is written or sent; names in sub-folders build.
TEST(ArchiveExports, NamesThatLeaveTheProjectFolderAreRefused) {
  TempDir root;
  const std::string proj = root.Path("proj"), gb = "\xb3\xcc\xd0\xf2";  // GB18030 of a UTF-8 folder name
  // The quotes keep the shell from splitting the paths. The -p option also creates proj itself,
  // and each sub-folder gets an inner.bas that the allowed names reach.
  ASSERT_EQ(std::system(("mkdir -p '" + proj + "/sub' '" + proj + "/程序'").c_str()), 0);
  WriteText(root.Path("secret.bas"), "SECRET=1\n");
  WriteText(proj + "/sub/inner.bas", "A=1\n");
  WriteText(proj + "/程序/inner.bas", "B=1\n");
  TcpSim sim;
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_OpenEth(sim.Address().c_str(), &h), 0);
  const std::pair<std::string, int32_t> cases[] = {
      {"sub/inner.bas", 0},
      {"sub\\inner.bas", 0},
      {gb + "\\inner.bas", 0},
      {"../secret.bas", QMC_ERR_FILE},
      {"..\\secret.bas", QMC_ERR_FILE},
      {"sub/../../secret.bas", QMC_ERR_FILE},
      {"sub\\..\\..\\secret.bas", QMC_ERR_FILE},
      {gb + "\\..\\..\\secret.bas", QMC_ERR_FILE},
  };
  // Each round the name reaches the exports in one of three ways: the INI project, the binary
  // project file, or the in-memory entry list. The archive path is reused every round.
  const std::string archive = proj + "/out.qar", binary = proj + "/b.qpj", ini = proj + "/p.qpj";
  for (const auto &[name, rc] : cases) {
    SCOPED_TRACE(name);
    uint8_t image[QMC_QPJ_MAX_IMAGE];
    WriteText(ini, "[Controller]\nFiles=1\n[FileList]\nFile1=" + name + "\n");
    EXPECT_EQ(QMC_MakeMultiFileQpj(image, nullptr, ini.c_str()), rc);
    // One type-1 entry with the case's name. It is passed in memory to MakeQar2, MakeRealQpjMem
    // and MakeQarAndDown2, and as the binary file to the other exports.
    Bytes listed = ProjectHeader(1);
    AddEntry(listed, name, 1);
    WriteBytes(binary, listed);
    EXPECT_EQ(QMC_MakeQar2(listed.data(), proj.c_str(), archive.c_str(), nullptr, 0), rc);
    // The archive exists only when the name was allowed. It is removed so the next call cannot
    // pass this check on a leftover file.
    EXPECT_EQ(Exists(archive), rc == 0);
    std::remove(archive.c_str());
    EXPECT_EQ(QMC_MakeQar(binary.c_str(), archive.c_str(), nullptr, 0), rc);
    EXPECT_EQ(Exists(archive), rc == 0);
    std::remove(archive.c_str());
    EXPECT_EQ(QMC_MakeRealQpj(binary.c_str(), image, sizeof image), rc);
    Bytes filled = listed;
    EXPECT_EQ(QMC_MakeRealQpjMem(proj.c_str(), filled.data()), rc);
    // Allowed names never reach the network exports, so anything in the controller's store at the
    // end could only have come from a refused name.
    if (rc == 0) continue;
    EXPECT_EQ(QMC_MakeQarAndDown2(h, listed.data(), proj.c_str(), nullptr, 0), rc);
    EXPECT_EQ(QMC_MakeQarAndRamRun(h, binary.c_str(), nullptr, 0), rc);
  }
  EXPECT_TRUE(sim.controller.Archives().Files().empty()) << "nothing reached the controller";
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST(ArchiveExports, RunQarFileOverTcp) {
  TcpSim sim;
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_OpenEth(sim.Address().c_str(), &h), 0);
  sim.controller.ClearLog();
  // With an empty store, the controller's own no-program status comes back as the return value.
  EXPECT_EQ(QMC_RunQarFile(h, nullptr), int32_t(qmcsim::kStatusNoProgram)) << "no project yet";

  // A project arrives in the controller's store; then its programs run.
  TempDir dir;
  WriteText(dir.Path("main.bas"), "PRINT 1\n");
  Bytes image = ProjectHeader(1);
  AddEntry(image, "main.bas", 1, 0xFF);
  quelvo::ByteVec archive;
  // Cipher flag 0 and no password. The archive is put into the store directly, not over the wire,
  // so only the run request goes through the connection.
  ASSERT_EQ(quelvo::Qar_BuildEx(image.data(), dir.Path().c_str(), &archive, nullptr, 0, 0), 0);
  ASSERT_EQ(sim.controller.Archives().Accept(100, Bytes(archive.begin(), archive.end())), 0u);
  EXPECT_EQ(QMC_RunQarFile(h, "main.bas"), 0);
  EXPECT_EQ(sim.controller.Archives().Running(), std::vector<std::string>{"main.bas"});
  EXPECT_EQ(QMC_RunQarFile(h, "other.bas"), int32_t(qmcsim::kStatusNoProgram));

  std::vector<qmcsim::LogEntry> runs;
  for (const auto &e : sim.controller.Log())
    if (e.code == 103) runs.push_back(e);
  // Each of the three RunQarFile calls sent one request with code 103, the failing ones included.
  ASSERT_EQ(runs.size(), 3u);
  Bytes word;
  // Three little-endian 16-bit words: the total length 6, the code 103, and the sequence the
  // simulator logged for this request.
  Le16(word, 6);
  Le16(word, 103);
  Le16(word, runs[0].sequence);
  EXPECT_EQ(runs[0].bytes, word) << "a null name sends the 6-byte request";
  Bytes named;
  // 6 header bytes plus the 8 bytes of main.bas make 14.
  Le16(named, 14);
  Le16(named, 103);
  Le16(named, runs[1].sequence);
  Append(named, "main.bas");
  EXPECT_EQ(runs[1].bytes, named) << "the name without its zero";

  EXPECT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(QMC_RunQarFile(h, "main.bas"), QMC_ERR_HANDLE);
}

}  // namespace
