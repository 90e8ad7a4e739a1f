#include "core/init.h"

#include <utility>

namespace quorbel {

void OpenReader(const TGenSettings& Settings, TReaderFiles& files, TreeModel& tree,
                std::string* description) {
  if (description == nullptr) {
    files.InputFile.emplace(Settings.InputName);
  } else {
    files.InputFile.emplace(TextReader::InMemory{}, std::move(*description));
  }
  files.EchoFile.emplace(std::string(kEchoFileName));
  tree.Reset();
}

void CloseReader(TReaderFiles& files, TreeModel& tree) {
  tree.FreeNodes();
  if (files.InputFile) files.InputFile->Close();
  if (files.EchoFile) files.EchoFile->Close();
}

}  // namespace quorbel
