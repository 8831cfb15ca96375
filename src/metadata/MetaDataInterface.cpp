/*
 * Gives every hook a neutral default, so a derived class overrides just what it needs; the default
 * range of a 10-frame clip is first 0, end 10, one past the last frame.
 */
#include "metadata/MetaDataInterface.h"

MetaDataInterface::~MetaDataInterface() = default;

void MetaDataInterface::fillGroups(std::vector<MetaDataGroup>&, const std::string&) {}

void MetaDataInterface::prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) {
  first = 0;
  end = frameCount;
}

void MetaDataInterface::setColorSpaceName(const std::string&) {}

void MetaDataInterface::reportMessage(int, const std::string&) {}

void MetaDataInterface::reportProgress(int32_t) {}

bool MetaDataInterface::getHexOutput() const { return false; }

int MetaDataInterface::getAudioChannelMask() const { return -1; }
