// Projects from any bytes: the binary project reader with the check of its
// names a build makes, and the same bytes as the text form read by the INI
// reader (the lookups a project build makes).
#include <cstdlib>
#include <string>

#include "pack/project.h"
#include "pack/project_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const quelvo::ByteVec file(data, data + size);
  if (quelvo::Qpj_CheckFileBytes(file.data(), file.size()) == 0) {
    if (file.size() != quelvo::Qpj_ImageSize(quelvo::Qpj_Count(file.data()))) abort();
    quelvo::Qpj_CheckToRead(file.data());
  }

  const std::string text(reinterpret_cast<const char *>(data), size);
  quelvo::ProjectIni ini;
  ini.SetText(text.data(), text.size());
  const int32_t files = quelvo::Ini_Decimal(ini.GetString("Controller", "Files", "0"));
  for (int32_t i = 1; i <= files && i <= 8; ++i) {
    const std::string n = std::to_string(i);
    if (ini.GetString("FileList", ("File" + n).c_str(), "").size() > text.size()) abort();
    quelvo::Ini_Decimal(ini.GetString("FileList", ("AutoRun" + n).c_str(), "-1"));
  }
  return 0;
}
