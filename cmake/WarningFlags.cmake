# The warnings every compiler run of the project asks for, the Win32
# programs' cross build included.
set(MURMELO_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast)
if(MURMELO_WERROR)
  list(APPEND MURMELO_WARNING_FLAGS -Werror)
endif()
