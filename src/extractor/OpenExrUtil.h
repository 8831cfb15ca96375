#pragma once

#include <string>
#include <vector>

class MetaDataInterface;
class MetaDataGroup;

// Reads the camera attributes of one OpenEXR frame's header into the titled
// groups a raw camera header gives, each mapped row keyed by its clip
// metadata key ("QTKEY"). Only the header is read, never pixel data.
class OpenExrUtil {
 public:
  // owner is not owned and must outlive this object; it takes the reports
  // and says whether values get their hexadecimal text. With frame-line
  // output the frame-line rows carry their keys.
  OpenExrUtil(const std::string& filePath, MetaDataInterface* owner, bool framelineOutput);
  virtual ~OpenExrUtil();

  // Appends ten groups to groups and puts a "Time Code" group in front of
  // all of them. A file the OpenEXR library cannot read is reported through
  // the owner and gives false, groups unchanged.
  bool extractMetaData(std::vector<MetaDataGroup>& groups);

  // "NONE" gives "0", "CONSTANT" "1", any other text "--".
  static std::string lagTypeToText(const std::string& text);

 private:
  std::string filePath;
  MetaDataInterface* owner;
  bool framelineOutput;
};
