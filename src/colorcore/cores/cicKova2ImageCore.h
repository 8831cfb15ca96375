#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

class ColorSpaces;
class ColorSpaceInfo;
class DisplayColorSpace;
class Kova2ColorLuts;
class Kova2LookFile;
class LookAtoms;
struct LookParameter;
struct LookValues;
class NacreView;
class VestaLegacyView;
struct VideoParameters;

// The image core of the second camera generation: what belongs to a look
// rather than to a camera. The target colour space, the user 3D LUT, the
// binary look file (the core applies what it reads and hands it what it
// writes), the LUT design data and the 3D-LUT nodes computed by the colour
// LUT set. Abstract; public operations return int codes and never throw.
class Kova2ImageCore : public CameraImageCore {
 public:
  static constexpr unsigned kMaxDesignDataLength = 65472;

  ~Kova2ImageCore() override;

  // User 3D LUT of the look LUT node; the table stays the caller's until
  // cleared or replaced.
  bool hasUser3DLut() const;
  int setUser3DLut(int node, int n, const uint16_t* table, int planar, int fullScale);
  int clearUser3DLut(int node);
  void getUser3DLutInfo(int& fullScale, int& n, int& planar) const;
  // 16-bit sampling of any 3D-LUT node; n 3..65 (3), full scale 1..65535 (5).
  int sample3DLutNode16(int node, int n, uint16_t* out, int planar, int fullScale,
                        bool halfResolution);
  int sample3DLutNode(int node, int n, double* out, int planar);

  int setVideoParameters(const VideoParameters& record);
  int getVideoParameters(VideoParameters& record);

  // Design data is borrowed; lengths of 65,473 and more are refused (3).
  int setLutDesignData(const void* data, unsigned length);
  int setLutDesignDataKey(const char* key, unsigned length);
  const void* getLutDesignData() const;
  unsigned getLutDesignDataSize() const;
  const char* getLutDesignDataKey();
  unsigned getLutDesignDataKeySize();

  // A refused look file leaves the core's look exactly as it was.
  int readLookFile(const void* buffer, unsigned size);
  int getLookDataSize(bool withSettings, unsigned& size);
  // The buffer must hold getLookDataSize bytes.
  int writeLookFile(void* buffer, bool withSettings);
  // The same file with the listed parameters stored at the values given
  // there instead of their own; the core itself stays as it is.
  int writeLookFile(void* buffer, bool withSettings, const std::vector<LookParameter>& substitutes);
  // Look parameters to their defaults, no user 3D LUT, empty look file; the
  // target colour space stays.
  int resetLook();
  Kova2LookFile& lookFile() { return *lookFile_; }

  // Look metadata atoms of clips, by key (13 for a key that names none).
  // size is the atom's real size: 0 (unknown) is refused. A refused atom
  // leaves the look, the look file and the target exactly as they were.
  int setMetaDataAtom(const char* key, const void* buffer, unsigned size);
  int getMetaDataAtomSize(const char* key, unsigned& size);
  // The buffer must hold getMetaDataAtomSize bytes.
  int getMetaDataAtom(const char* key, void* buffer);
  // Every atom kind's values back to their defaults; the first failure stops.
  int resetMetaDataAtoms();
  // Services of the raw 3D LUT atom "com.kova.kovaraw.lut3d".
  int rawAtomTargetColorSpace(const void* buffer, unsigned size, int& index);
  int getRawDesignBlock(void* buffer);
  int getRawDesignBlockSize(unsigned& size);
  int setRawDesignBlock(const void* data, unsigned length);

  const DisplayColorSpace* targetColorSpace() const { return target_; }
  // Registry entry 0 to 7; null otherwise.
  const DisplayColorSpace* colorSpace(int index) const;
  // Only this core's own look file may call it (CicSignal 18 otherwise).
  void setTargetColorSpaceFromLookFile(const Kova2LookFile& file);
  bool isTargetStandardRange() const;

  // Table utilities on 16-bit lattices (no caller in the look editor).
  // A lattice in the target colour space converted to Rec. 709.
  int convert3DLut16ToRec709(int n, const uint16_t* in, int planar, int fullScale, uint16_t* out);
  int reduce3DLut33To17(int n, const uint16_t* in, int planar, uint16_t* out);
  int swap3DLut16(int n, const uint16_t* in, uint16_t* out);
  int greyLuminanceCurve16(int n, const uint16_t* lut, int planar, double lutScale, int count,
                           uint16_t* out, double outScale);
  // The green CDL input that gives value after normalisation, through an
  // ascending grey table of count entries at tableScale.
  int inverseGreyValue(double value, int count, const uint16_t* table, int tableScale,
                       double& result);

  Kova2ColorLuts& colorLuts() { return *colorLuts_; }
  const LutFunc* greyFunction() const { return greyFunction_; }
  const NacreView& nacreView() const { return *nacreView_; }
  const VestaLegacyView& legacyView() const { return *legacyView_; }

  // Switches the target and recomputes what depends on it.
  void setTargetColorSpaceEntry(const DisplayColorSpace* entry);

 protected:
  Kova2ImageCore(int configurationCount, int pipelineType, const NacreParameters& logParameters);

  const LutFunc3D* lut3DFunc(int node) override;
  void computeGainOffset(int node, GainOffset* out) override;
  void onParameterChanged(Parameter& p, double oldValue) override;
  void onConfigurationChanged(int index) override;

  virtual void onTargetColorSpaceChanged();
  virtual const LutFunc3D* get3DLutNode(int node);
  virtual void readLookFileData(const void* buffer, unsigned size);
  virtual unsigned lookDataSize(bool withSettings);
  virtual void writeLookFileData(void* buffer, bool withSettings, const std::vector<LookParameter>& substitutes);
  virtual bool setExposureIndex(double exposureIndex);
  virtual void loadDefaultDisplayCalibrations() = 0;
  virtual const LutFunc* updateColorLuts(int node);
  virtual void readMetaDataAtom(const char* key, const void* buffer, unsigned size);
  virtual unsigned metaDataAtomSize(const char* key);
  virtual void writeMetaDataAtom(const char* key, void* buffer);

  void updateVideoNormalisation();
  void setTemperatureGains(double temperature, double tint);
  // Stores a value without notification (for values the core computes).
  void storeParameter(int id, double value);

 private:
  void checkUserLutNode(int node);
  // Look parameters to their defaults and no user 3D LUT; the look file stays.
  void resetLookValues();
  // The user 3D LUT and the parameters of a look file read, on a reset look.
  void applyLookValues(const LookValues& values);
  // The user 3D LUT in the look file's form: its own table when it has that
  // form, else its sampling into `sampled`.
  const uint16_t* user3DLutForLookFile(std::vector<uint16_t>& sampled);

  std::unique_ptr<ColorSpaces> registry_;
  std::unique_ptr<VestaLegacyView> legacyView_;
  std::unique_ptr<NacreView> nacreView_;
  const DisplayColorSpace* target_ = nullptr;
  std::unique_ptr<Kova2ColorLuts> colorLuts_;
  std::unique_ptr<Kova2LookFile> lookFile_;
  const LutFunc* greyFunction_ = nullptr;
  // Last, so that the handlers go first: they use everything above.
  std::unique_ptr<LookAtoms> atoms_;
};

}  // namespace CameraImageCore
