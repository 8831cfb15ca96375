#pragma once

class ErrorValue;
class ThreadPool;

namespace sefra {

class ParallelParts;

// Where and how the parts of a GenericParallelProcessor run.
class GenericParallelProcessorImpl {
 public:
  enum Model : int { ThreadPoolModel = 0, SequentialModel = 1, NativeThreadsModel = 2 };

  virtual ~GenericParallelProcessorImpl();
  virtual ErrorValue process(ParallelParts* processor);

  // Folds one part's result into the total: the first error gives the code,
  // later ones are put in front of the message.
  static void mergeError(ErrorValue& total, const ErrorValue& part);
  // The part's result, with an exception leaving it turned into an error.
  static ErrorValue runPart(ParallelParts& processor, int part);

  ThreadPool* active = nullptr;
  int numThreads = 0;
  int threadingModel = ThreadPoolModel;

 private:
  ErrorValue processActiveThreadPool(ParallelParts* processor);
  ErrorValue processSequential(ParallelParts& processor);
  ErrorValue processNativeThreads(ParallelParts& processor);
};

}  // namespace sefra
