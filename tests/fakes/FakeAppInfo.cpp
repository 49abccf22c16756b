#include "tests/fakes/FakeAppInfo.h"

#include "Lib/uStrUtils.h"

FakeAppInfo::FakeAppInfo() = default;

std::u16string FakeAppInfo::ProgramFolder() const { return FromPath(FFolder.Path() / "program"); }

std::u16string FakeAppInfo::AppDataFolder() const { return FromPath(FFolder.Path() / "home"); }

std::u16string FakeAppInfo::CommonStartMenuFolder() const {
  return FromPath(FFolder.Path() / "applications");
}
