// The errors that the binding raises. Every one derives from xmlbind::Exception, which is a
// standard exception, so a caller that does not care about the kind can catch that alone; the
// parser facade tells them apart to choose its log text.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace xmlbind {

// A failure of the binding: a value that cannot be converted, a misuse of a view.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// An operation that the state of the tree does not allow, such as reading an attribute that the
// element does not carry or asking for a child past the last one.
class InvalidOperationException : public Exception {
 public:
  using Exception::Exception;
};

// A document that cannot be read or written: a missing file, a parse error, a refused construct.
// GetInfo() gives the whole description (file, line and column when known).
class CXmlException : public Exception {
 public:
  using Exception::Exception;
  const std::string& GetInfo() const noexcept { return message(); }
};

// A fault inside the binding itself (a broken invariant), not caused by the document.
class Error : public Exception {
 public:
  using Exception::Exception;
};

// The text raised when an absent attribute is read in the raising form.
inline constexpr const char kAbsentAttributeText[] = "Cannot read value of non-existent attribute.";

}  // namespace xmlbind
