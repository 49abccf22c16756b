#include "platform/File.h"

namespace platform {

EFileError::EFileError(const std::string &action, const std::filesystem::path &path,
                       std::string reason)
    : std::runtime_error(action + " \"" + path.string() + "\": " + reason),
      FReason(std::move(reason)) {}

} // namespace platform
