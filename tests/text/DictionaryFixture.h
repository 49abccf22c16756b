#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/ModuleState.h"
#include "text/uTransList.h"

// A program folder of its own, an English locale, and the dictionary and the
// name lists as the program has them at start.
class DictionaryFixture : public ::testing::Test {
protected:
  DictionaryFixture() {
    ResetModuleState();
    LoadDictionary();
  }
  ~DictionaryFixture() override { ResetModuleState(); }

  std::filesystem::path ProgramPath(const std::string &name) const {
    return ToPath(FAppInfo.ProgramFolder()) / name;
  }
  void WriteProgramFile(const std::string &name, const std::string &bytes) const {
    std::filesystem::create_directories(ToPath(FAppInfo.ProgramFolder()));
    std::ofstream(ProgramPath(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadProgramFile(const std::string &name) const {
    std::ifstream in(ProgramPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Replaces the rules in memory without touching the file.
  static void SetRules(const TTransLists &rules) { Dictionary = rules; }

  FakeServices FFakes; // an English locale, code page 1252
  FakeAppInfo &FAppInfo = FFakes.AppInfo;
  FakeLocale &FLocale = FFakes.Locale;
};
