#pragma once

class ChecksumCounters;
class ClipScan;
class LookCollector;
class MetaDataInterface;
class OutputFiles;
class OutputSetCatalogue;
class SequenceOutputWriter;
class XmpSidecars;
struct ExtractorSettings;
struct ExtractorSignals;

// What the extractor's batch runs and reports work with, all of it owned by
// the extractor, which hands this to the parts it makes for a run.
struct ExtractorParts {
  // Reports, frame ranges and the look target colour space; clip readers
  // are given it as their owner.
  MetaDataInterface& owner;
  ExtractorSettings& settings;
  ExtractorSignals& signals;
  OutputFiles& outputs;
  // What the last scan found.
  const ClipScan& scan;
  OutputSetCatalogue& outputSets;
  ChecksumCounters& checksums;
  LookCollector& looks;
  XmpSidecars& xmp;
  SequenceOutputWriter& sequenceOutputs;
};
