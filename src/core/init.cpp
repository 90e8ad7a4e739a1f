#include "core/init.h"

namespace quorbel {

void OpenReader(const TGenSettings& Settings, TReaderFiles& files, TreeModel& tree) {
  files.InputFile.emplace(Settings.InputName);
  files.EchoFile.emplace(std::string(kEchoFileName));
  tree.Reset();
}

void CloseReader(TReaderFiles& files, TreeModel& tree) {
  tree.FreeNodes();
  if (files.InputFile) files.InputFile->Close();
  if (files.EchoFile) files.EchoFile->Close();
}

}  // namespace quorbel
