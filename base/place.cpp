#include "base/place.h"

#include "base/quoted.h"

namespace pellucor {

std::string Place(std::string_view file, std::size_t line) {
  std::string place = Escaped(file);
  if (line != 0) {
    place += ':';
    place += std::to_string(line);
  }
  return place;
}

std::string AtPlace(std::string_view file, std::size_t line, std::string_view what) {
  std::string message = Place(file, line);
  message += ": ";
  // Appended unescaped, unlike the file name.
  message += what;
  return message;
}

}  // namespace pellucor
