#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An INI file (sections in brackets, lines key=value). Section and key names
// match without regard to ASCII case.
//
// Reading never fails: a missing, unreadable or garbled file reads as empty.
// Text may be UTF-8 (with or without byte-order mark) or UTF-16 with a
// byte-order mark. Writing a key rewrites its one line in place and keeps
// every other line byte for byte (a missing key goes after its section's last
// key, a missing section at the end); the file stays UTF-8 (a UTF-16 file
// becomes UTF-8 with a byte-order mark).
//
// Values are single lines: line breaks in a written value become blanks. A
// value with blanks at either end, or wrapped in matching quotes, is written
// inside double quotes, which reading removes again, so it reads back as it
// was written. Texts are read up to MaxValueLength UTF-16 code units; longer
// values are stored whole and cut on reading.

// The file is held in memory: read once, any number of keys read and
// changed, written back once, atomically. Nothing stays open in between.
class TIniDocument {
public:
  static constexpr size_t MaxValueLength = 2047;

  // Reads fileName now. A file that exists but cannot be read reads as empty
  // and cannot be saved (that would replace what could not be read).
  explicit TIniDocument(std::u16string fileName);

  const std::u16string &FileName() const { return FFileName; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            const std::u16string &defaultValue) const;
  // Decimal, "$" or "0x" hexadecimal; anything else gives the default.
  std::int32_t ReadInteger(std::u16string_view section, std::u16string_view key,
                           std::int32_t defaultValue) const;
  // Any non-zero integer is true.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const;

  // Change the document in memory only; Save writes them.
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view key, std::int32_t value);
  // Written as "1" or "0".
  void WriteBool(std::u16string_view section, std::u16string_view key, bool value);

  // Whether a Write* call changed the document since it was read.
  bool Modified() const { return FModified; }

  // Replaces the file with the document (WriteFileAtomic). Throws
  // std::runtime_error naming the file when it cannot be written, or when it
  // could not be read.
  void Save() const;

private:
  struct TLine {
    size_t Begin = 0, End = 0, Next = 0; // content [Begin, End), line break [End, Next)
  };
  struct TLookup {
    std::optional<size_t> KeyLine;     // the line holding the key
    std::optional<size_t> InsertAfter; // last key line (or header) of the first matching section
    std::u16string Value;
  };

  void SetText(std::string text);
  std::string_view Content(size_t line) const;
  std::string_view Break(size_t line) const;
  TLookup Find(std::u16string_view section, std::u16string_view key) const;

  std::u16string FFileName;
  std::exception_ptr FReadError;
  std::string FBom;  // a UTF-8 byte-order mark, or nothing
  std::string FText; // UTF-8, after the mark
  std::vector<TLine> FLines;
  bool FModified = false;
};

// An integer as the INI file holds it: optional sign, then decimal digits, or
// "$" / "0x" and hexadecimal digits (up to 32 bits, read as two's complement).
// nullopt for anything else, and for decimal values outside 32 bits.
std::optional<std::int32_t> ParseIniInteger(std::u16string_view text);
