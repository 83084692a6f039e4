#pragma once
// Failure kinds that cross the platform layer. Each command catches exactly the kinds it reports;
// the dispatcher shows anything else in the application's error box.
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be opened for reading (missing, locked, access denied).
class FileOpenError : public Error {
 public:
  using Error::Error;
};

// Any other failure while reading a file that was opened.
class FileReadError : public Error {
 public:
  using Error::Error;
};

// A file could not be written.
class FileWriteError : public Error {
 public:
  using Error::Error;
};

// The editor or the line list cannot hold the text.
class CapacityError : public Error {
 public:
  using Error::Error;
  CapacityError() : Error("The text is larger than the editor can hold.") {}
};

class IniWriteError : public Error {
 public:
  using Error::Error;
};

class PrintError : public Error {
 public:
  using Error::Error;
};

}  // namespace platform
