/*
 * Looks up a callable in a Python module and calls it with C++ values, giving its result back as a
 * C long. load() obtains the reference that release() later gives back. call() turns the arguments
 * into Python objects, packs them into a tuple, makes the call and then releases the memory views.
 * Temporary references sit in OwnedReference, so early returns drop them too. call() needs a
 * loaded function and a running interpreter.
 */
#include "platform/python/PythonFunction.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "platform/python/EmbeddedPython.h"

namespace Platform {

namespace {

// A reference owned until the end of its scope.
class OwnedReference {
 public:
  explicit OwnedReference(PyObject* object = nullptr) : mObject(object) {}
  ~OwnedReference() { Py_XDECREF(mObject); }
  // Empties the source, so the reference is dropped once although both objects are destroyed. The
  // vector in call() needs this to hold a type that cannot be copied.
  OwnedReference(OwnedReference&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
  OwnedReference(const OwnedReference&) = delete;
  OwnedReference& operator=(const OwnedReference&) = delete;
  OwnedReference& operator=(OwnedReference&&) = delete;
  PyObject* get() const { return mObject; }

 private:
  PyObject* mObject;
};

// Returns a new reference that the caller owns, or null when the conversion fails, as it does for
// text that is not valid UTF-8.
PyObject* makeArgument(const PythonFunction::Argument& argument) {
  switch (argument.kind) {
    case PythonFunction::Argument::Kind::kBytes:
      // The view refers to the caller's memory without copying it, so the bytes must stay valid
      // until call() returns. PyBUF_READ keeps the view read-only despite the cast, which the
      // signature requires.
      return PyMemoryView_FromMemory(const_cast<char*>(static_cast<const char*>(argument.data)),
                                     static_cast<Py_ssize_t>(argument.size), PyBUF_READ);
    case PythonFunction::Argument::Kind::kInteger:
      return PyLong_FromLong(argument.number);
    case PythonFunction::Argument::Kind::kText:
      return PyUnicode_FromString(argument.characters.c_str());
  }
  return nullptr;
}

// Stops Python from reading the caller's bytes once the call is over.
bool releaseView(PyObject* view) {
  // Python raises an error here while another object still uses the view's buffer, so false means
  // the bytes may still be within Python's reach.
  OwnedReference result(PyObject_CallMethod(view, "release", nullptr));
  if (result.get() != nullptr) return true;
  EmbeddedPython::printError();
  return false;
}

}  // namespace

PythonFunction::Argument PythonFunction::Argument::readOnlyBytes(const void* data, size_t size) {
  Argument argument;
  argument.kind = Kind::kBytes;
  argument.data = data;
  argument.size = size;
  return argument;
}

PythonFunction::Argument PythonFunction::Argument::integer(long value) {
  Argument argument;
  argument.kind = Kind::kInteger;
  argument.number = value;
  return argument;
}

PythonFunction::Argument PythonFunction::Argument::text(const std::string& value) {
  Argument argument;
  argument.kind = Kind::kText;
  argument.characters = value;
  return argument;
}

bool PythonFunction::load(const std::string& module, const std::string& name) {
  OwnedReference moduleName(PyUnicode_FromString(module.c_str()));
  // If the name could not be made, the import is skipped and the error still pending from the
  // conversion is the one printed.
  OwnedReference imported(moduleName.get() ? PyImport_Import(moduleName.get()) : nullptr);
  if (imported.get() == nullptr) {
    EmbeddedPython::printError();
    return false;
  }
  PyObject* function = PyObject_GetAttrString(imported.get(), name.c_str());
  if (function == nullptr || !PyCallable_Check(function)) {
    EmbeddedPython::printError();
    Py_XDECREF(function);
    return false;
  }
  mFunction = function;
  return true;
}

void PythonFunction::release() {
  // Once the interpreter has ended, the object must not be touched, so the pointer is merely
  // forgotten. Clearing it also makes a second release() harmless.
  if (mFunction != nullptr && EmbeddedPython::isRunning()) Py_DECREF(static_cast<PyObject*>(mFunction));
  mFunction = nullptr;
}

long PythonFunction::call(const std::vector<Argument>& arguments) const {
  std::vector<OwnedReference> made;
  made.reserve(arguments.size());
  bool complete = true;
  for (const Argument& argument : arguments) {
    made.emplace_back(makeArgument(argument));
    complete = complete && made.back().get() != nullptr;
  }
  if (!complete) {
    EmbeddedPython::printError();
    return -1;
  }
  OwnedReference tuple(PyTuple_New(static_cast<Py_ssize_t>(made.size())));
  if (tuple.get() == nullptr) {
    EmbeddedPython::printError();
    return -1;
  }
  for (size_t i = 0; i < made.size(); ++i) {
    // PyTuple_SET_ITEM takes over a reference. The extra one lets the vector keep its own, so the
    // views are still there to be released after the call.
    Py_INCREF(made[i].get());
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), made[i].get());
  }
  OwnedReference result(PyObject_CallObject(static_cast<PyObject*>(mFunction), tuple.get()));
  // Stays -1 when the call raised; PyLong_AsLong also gives -1, with an error pending, for a
  // result that is not an int or does not fit. A function that simply returns -5 has no pending
  // error, so nothing is printed.
  long value = -1;
  if (result.get() != nullptr) value = PyLong_AsLong(result.get());
  if (value < 0) EmbeddedPython::printError();
  // Runs after a raised call as well, and only once its error has been printed and so cleared,
  // because release() is itself a Python call. A failed release replaces the function's result
  // with -1.
  for (size_t i = 0; i < made.size(); ++i) {
    if (arguments[i].kind == Argument::Kind::kBytes && !releaseView(made[i].get())) return -1;
  }
  return value;
}

}  // namespace Platform
