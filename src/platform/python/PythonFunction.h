#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// A function of a Python module, looked up once and called as often as
// needed, in the embedded interpreter (EmbeddedPython), from its one thread.
// It holds one reference: moved, never copied, so release() gives it back once.
class PythonFunction {
 public:
  PythonFunction() = default;
  PythonFunction(const PythonFunction&) = delete;
  PythonFunction& operator=(const PythonFunction&) = delete;
  PythonFunction(PythonFunction&& other) noexcept : mFunction(std::exchange(other.mFunction, nullptr)) {}
  PythonFunction& operator=(PythonFunction&& other) noexcept {
    if (this != &other) {
      release();
      mFunction = std::exchange(other.mFunction, nullptr);
    }
    return *this;
  }

  // One positional argument: a read-only memory view of the caller's bytes
  // (released after the call, so that Python cannot keep reading them), an
  // int or a str.
  struct Argument {
    enum class Kind { kBytes, kInteger, kText };
    static Argument readOnlyBytes(const void* data, size_t size);
    static Argument integer(long value);
    static Argument text(const std::string& value);

    Kind kind = Kind::kInteger;
    const void* data = nullptr;
    size_t size = 0;
    long number = 0;
    std::string characters;
  };

  // Imports the module and takes its attribute. False, with the Python error
  // printed, when either is missing or the attribute cannot be called.
  bool load(const std::string& module, const std::string& name);
  bool isLoaded() const { return mFunction != nullptr; }
  // Gives the reference back while the interpreter runs, and forgets the
  // function in any case.
  void release();

  // The function's result as a C long. -1 when an argument could not be made,
  // when a memory view could not be released or, with the Python error
  // printed, when the call raised; a negative result has any pending Python
  // error printed too.
  long call(const std::vector<Argument>& arguments) const;

 private:
  void* mFunction = nullptr;
};

}  // namespace Platform
