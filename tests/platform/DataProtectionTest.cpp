#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "Lib/uVTUtils.Win.h"
#include "platform/linux/LinuxDataProtection.h"
#include "tests/fakes/ScopedServices.h"
#include "tests/fakes/TempFolder.h"

using platform::TBytes;
using platform::linux_impl::TLinuxDataProtection;

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
  std::string MachineId(const std::string &name, const std::string &id) {
    FFolder.Write(name, id + "\n");
    return (FFolder.Path() / name).string();
  }

  TempFolder FFolder;
  TLinuxDataProtection FHere{MachineId("here", "0f1e2d3c4b5a69788796a5b4c3d2e1f0")};
  TLinuxDataProtection FElsewhere{MachineId("elsewhere", "aaaabbbbccccddddeeeeffff00001111")};
  const TBytes FData{'C', 0, ':', 0, 0xFF, 0x00, 0x01};
  const TBytes FEntropy{'k', 0, 'e', 0, 'y', 0};
};

} // namespace

TEST_F(DataProtectionTest, RoundTripOnTheSameMachineOnly) {
  for (const bool machineScope : {true, false}) {
    const auto blob = FHere.Protect(FData, u"desc \u65E5", FEntropy, machineScope);
    TBytes data;
    std::u16string description;
    ASSERT_TRUE(FHere.Unprotect(blob, FEntropy, data, description));
    EXPECT_EQ(data, FData);
    EXPECT_EQ(description, u"desc \u65E5");
    // Another entropy or another machine id: refused, outputs untouched.
    TBytes untouched{9};
    EXPECT_FALSE(FHere.Unprotect(blob, TBytes{'k', 0}, untouched, description));
    EXPECT_FALSE(FHere.Unprotect(blob, TBytes{}, untouched, description));
    EXPECT_FALSE(FElsewhere.Unprotect(blob, FEntropy, untouched, description));
    EXPECT_EQ(untouched, TBytes{9});
    EXPECT_EQ(description, u"desc \u65E5");
  }
  // A fresh nonce every time.
  EXPECT_NE(FHere.Protect(FData, u"", {}, true), FHere.Protect(FData, u"", {}, true));
  TBytes empty;
  std::u16string description;
  EXPECT_TRUE(FHere.Unprotect(FHere.Protect({}, u"", {}, true), {}, empty, description));
  EXPECT_TRUE(empty.empty());
}

TEST_F(DataProtectionTest, DamagedOrTruncatedBlobsAreRefused) {
  const auto blob = FHere.Protect(FData, u"d", FEntropy, true);
  TBytes data;
  std::u16string description;
  for (size_t i = 0; i < blob.size(); ++i) {
    auto damaged = blob;
    damaged[i] ^= 0x01;
    EXPECT_FALSE(FHere.Unprotect(damaged, FEntropy, data, description)) << "byte " << i;
  }
  for (size_t size = 0; size < blob.size(); ++size)
    EXPECT_FALSE(FHere.Unprotect(TBytes(blob.begin(), blob.begin() + static_cast<long>(size)),
                                 FEntropy, data, description))
        << "size " << size;
  TBytes longer = blob;
  longer.push_back(0);
  EXPECT_FALSE(FHere.Unprotect(longer, FEntropy, data, description));
}

TEST_F(DataProtectionTest, AnUnreadableMachineIdIsReported) {
  TLinuxDataProtection nowhere((FFolder.Path() / "missing").string());
  EXPECT_THROW(nowhere.Protect(FData, u"", {}, true), std::runtime_error);
  TBytes data;
  std::u16string description;
  EXPECT_FALSE(nowhere.Unprotect(FHere.Protect(FData, u"", {}, true), {}, data, description));
}

TEST_F(DataProtectionTest, EncryptAndDecryptStrings) {
  const std::u16string key = u"Qr7tLm2vXc9pZs4nHb8wKd3fJg6yTa1eUo5iRx0qNl7cVm2sPz9kBh4dWf8gYj3t";
  const std::u16string path = u"/opt/\u68D2\u8AAD\u307F/run \U0001F600.exe";
  platform::TServices services;
  services.DataProtection = &FHere;
  std::u16string hex;
  {
    ScopedServices scoped(services);
    hex = EncryptString(path, key);
    EXPECT_EQ(hex, UpperAscii(hex));
    EXPECT_EQ(DecryptString(hex, key, u"dflt"), path);
    EXPECT_EQ(DecryptString(hex, u"another key", u"dflt"), u"");
    EXPECT_EQ(DecryptString(u"", key, u"dflt"), u"dflt");
    EXPECT_EQ(DecryptString(hex.substr(0, hex.size() - 2), key, u"dflt"), u"");
    EXPECT_EQ(DecryptString(hex.substr(0, hex.size() - 1), key, u"dflt"), u"");
    EXPECT_EQ(DecryptString(hex.substr(0, 10) + u"ZZ" + hex.substr(12), key, u"dflt"), u"");
    EXPECT_EQ(DecryptString(u"00", key, u"dflt"), u"");
    std::u16string plain, description;
    EXPECT_TRUE(UnprotectData(hex, key, plain, description));
    EXPECT_EQ(description, key);
  }
  services.DataProtection = &FElsewhere;
  ScopedServices scoped(services);
  EXPECT_EQ(DecryptString(hex, key, u"dflt"), u"");
}
