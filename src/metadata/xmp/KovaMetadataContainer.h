/*
 * Builds a metadata record from one macro list: KMC_CONTAINER_MEMBERS gives each optional member a
 * type, a name and a starting value, and the class expands it into Field declarations.
 * KMC_TEXT_SETTERS does the same for named text setters, which end in setText, so null handling
 * and copying are decided in one place. The members are public; other types are written directly,
 * best through Field::assign, which stores the value and raises the flag together. Readers must
 * test set before using value, since an unset member still holds its starting value, for instance
 * 1.0 for FocalLength.
 */
#pragma once

#include "metadata/xmp/KmcTypes.h"

// Every optional member of the container in declaration order:
// X(type, name, default value). Text members are std::string.
#define KMC_CONTAINER_MEMBERS(X)                        \
  X(int32_t, acesImageContainerFlag, 0)                 \
  X(Vec2, AdoptedNeutral, {})                           \
  X(float, altitude, 0)                                 \
  X(float, aperture, 0)                                 \
  X(std::string, CreatorTool, {})                       \
  X(std::string, cameraIdentifier, {})                  \
  X(std::string, cameraLabel, {})                       \
  X(std::string, Make, {})                              \
  X(std::string, Model, {})                             \
  X(Location, cameraPosition, {})                       \
  X(std::string, BodySerialNumber, {})                  \
  X(Direction, cameraUpDirection, {})                   \
  X(Direction, cameraViewingDirection, {})              \
  X(std::string, capDate, {})                           \
  X(Rational, videoCaptureRate, Rational(1, 1))         \
  X(Chromaticities, chromaticities, {})                 \
  X(std::string, comment, {})                           \
  X(float, convergenceDistance, 0)                      \
  X(std::string, creator, {})                           \
  X(Box, dataWindow, {})                                \
  X(Box, displayWindow, {})                             \
  X(float, ExposureTime, 0)                             \
  X(float, FocalLength, 1.0f)                           \
  X(float, SubjectDistance, 1.0f)                       \
  X(Rational, videoFrameRate, Rational(1, 1))           \
  X(std::string, imageDigestMD5, {})                    \
  X(int32_t, imageCounter, 0)                           \
  X(float, rotationAngle, 0)                            \
  X(float, interocularDistance, 0)                      \
  X(float, ISOSpeed, 0)                                 \
  X(float, latitude, 0)                                 \
  X(std::string, LensMake, {})                          \
  X(std::string, LensModel, {})                         \
  X(std::string, LensSerialNumber, {})                  \
  X(int32_t, lineOrder, 0)                              \
  X(float, longitude, 0)                                \
  X(std::string, metadataDigestMD5, {})                 \
  X(int32_t, originalImageFlag, 1)                      \
  X(std::string, owner, {})                             \
  X(float, videoPixelAspectRatio, 0)                    \
  X(std::string, recorderFirmwareVersion, {})           \
  X(std::string, recorderMake, {})                      \
  X(std::string, recorderModel, {})                     \
  X(std::string, recorderSerialNumber, {})              \
  X(std::string, reelName, {})                          \
  X(Vec2, screenAreaCenter, {})                         \
  X(float, screenAreaWidth, 1.0f)                       \
  X(std::string, storageSerialNumber, {})               \
  X(TimecodeRecord, timecode, {})                       \
  X(int32_t, timecodeRate, 0)                           \
  X(float, utcOffset, 0)                                \
  X(std::string, DocumentID, {})                        \
  X(std::string, KovaUuid, {})                          \
  X(std::string, BayerColorOrder, {})                   \
  X(std::string, cameraClipName, {})                    \
  X(int32_t, HardwareVersion, 0)                        \
  X(std::string, CameraOperator, {})                    \
  X(std::string, EyeIndex, {})                          \
  X(std::string, LookCdlMode, {})                       \
  X(Vec3, LookCdlSlope, {})                             \
  X(Vec3, LookCdlOffset, {})                            \
  X(Vec3, LookCdlPower, {})                             \
  X(bool, circleTake, false)                            \
  X(int32_t, ColorVersion, 0)                           \
  X(std::string, company, {})                           \
  X(std::string, director, {})                          \
  X(std::string, cinematographer, {})                   \
  X(float, Dst, 0)                                      \
  X(std::string, ImageOrient, {})                       \
  X(uint16_t, PevEncZoomMax, 0)                         \
  X(uint16_t, PevEncZoomMin, 0)                         \
  X(uint16_t, PevEncZoomRaw, 0)                         \
  X(uint16_t, ZunEncZoomRaw, 0)                         \
  X(uint16_t, PevEncFocusMax, 0)                        \
  X(uint16_t, PevEncFocusMin, 0)                        \
  X(uint16_t, PevEncFocusRaw, 0)                        \
  X(uint16_t, ZunEncFocusRaw, 0)                        \
  X(uint16_t, PevEncIrisMax, 0)                         \
  X(uint16_t, PevEncIrisMin, 0)                         \
  X(uint16_t, PevEncIrisRaw, 0)                         \
  X(uint16_t, ZunEncIrisRaw, 0)                         \
  X(std::string, PevLagType, {})                        \
  X(uint8_t, PevLagValue, 0)                            \
  X(float, LensLinearIris, 0)                           \
  X(std::string, lensType, {})                          \
  X(std::string, location, {})                          \
  X(std::string, LookFileName, {})                      \
  X(std::string, LookLutMode, {})                       \
  X(std::string, LookLiveGrading, {})                   \
  X(float, MatrixRFromR, 0)                             \
  X(float, MatrixRFromG, 0)                             \
  X(float, MatrixRFromB, 0)                             \
  X(float, MatrixGFromR, 0)                             \
  X(float, MatrixGFromG, 0)                             \
  X(float, MatrixGFromB, 0)                             \
  X(float, MatrixBFromR, 0)                             \
  X(float, MatrixBFromG, 0)                             \
  X(float, MatrixBFromB, 0)                             \
  X(float, MatrixROffset, 0)                            \
  X(float, MatrixGOffset, 0)                            \
  X(float, MatrixBOffset, 0)                            \
  X(bool, MirrorShutterOn, false)                       \
  X(uint16_t, ZunEncZoomMax, 0)                         \
  X(uint16_t, ZunEncZoomMin, 0)                         \
  X(uint16_t, ZunEncFocusMax, 0)                        \
  X(uint16_t, ZunEncFocusMin, 0)                        \
  X(uint16_t, ZunEncIrisMax, 0)                         \
  X(uint16_t, ZunEncIrisMin, 0)                         \
  X(std::string, MasterSlave, {})                       \
  X(std::string, MulticamPartner, {})                   \
  X(float, NdFilterDensity, 0)                          \
  X(std::string, NdFilterType, {})                      \
  X(std::string, NoiseReductionMode, {})                \
  X(float, NoiseReductionStrength, 0)                   \
  X(bool, NoiseReductionApplied, false)                 \
  X(float, Pan, 0)                                      \
  X(Vec3, LookPrintLight, {})                           \
  X(uint16_t, Product, 0)                               \
  X(std::string, production, {})                        \
  X(std::string, EncLagTypeRaw, {})                     \
  X(uint8_t, EncLagValueRaw, 0)                         \
  X(float, Roll, 0)                                     \
  X(float, LookSaturation, 1.0f)                        \
  X(std::string, sceneName, {})                         \
  X(float, Sharpness, 0)                                \
  X(float, shutterAngle, 0)                             \
  X(std::string, SoundRollName, {})                     \
  X(std::string, SmpteUuid, {})                         \
  X(uint16_t, SubProduct, 0)                            \
  X(std::string, SupVersion, {})                        \
  X(std::string, takeName, {})                          \
  X(std::string, ColorGamma, {})                        \
  X(float, Tilt, 0)                                     \
  X(float, TimeBase, 0)                                 \
  X(int32_t, WbTintCc, 0)                               \
  X(std::string, UnitPref, {})                          \
  X(bool, DiagUsrPxlMpAct, false)                       \
  X(std::string, UserInfo1, {})                         \
  X(std::string, UserInfo2, {})                         \
  X(bool, Variframe, false)                             \
  X(int32_t, wbKelvin, 0)                               \
  X(Vec3, WbFactor, {})

// Text setters by field name: X(setter suffix, member).
#define KMC_TEXT_SETTERS(X)                                                                             \
  X(CameraIdentifier, cameraIdentifier) X(CameraLabel, cameraLabel) X(Make, Make) X(Model, Model)       \
  X(BodySerialNumber, BodySerialNumber) X(CaptureDate, capDate) X(Comment, comment) X(Creator, creator) \
  X(LensMake, LensMake) X(LensModel, LensModel) X(LensSerialNumber, LensSerialNumber) X(Owner, owner)   \
  X(RecorderFirmwareVersion, recorderFirmwareVersion) X(RecorderMake, recorderMake)                     \
  X(RecorderModel, recorderModel) X(RecorderSerialNumber, recorderSerialNumber) X(ReelName, reelName)   \
  X(StorageSerialNumber, storageSerialNumber) X(BayerColorOrder, BayerColorOrder)                       \
  X(CameraClipName, cameraClipName) X(CameraOperator, CameraOperator) X(EyeIndex, EyeIndex)             \
  X(LookCdlMode, LookCdlMode) X(Company, company) X(Director, director)                                 \
  X(Cinematographer, cinematographer) X(ImageOrientation, ImageOrient) X(PevLagType, PevLagType)        \
  X(LensType, lensType) X(Location, location) X(LookFileName, LookFileName) X(LookLutMode, LookLutMode) \
  X(LookLiveGrading, LookLiveGrading) X(MasterSlave, MasterSlave) X(MulticamPartner, MulticamPartner)   \
  X(NdFilterType, NdFilterType) X(NoiseReductionMode, NoiseReductionMode) X(Production, production)     \
  X(EncLagTypeRaw, EncLagTypeRaw) X(SceneName, sceneName) X(SoundRollName, SoundRollName)               \
  X(SmpteUuid, SmpteUuid) X(SupVersion, SupVersion) X(TakeName, takeName) X(ColorGamma, ColorGamma)     \
  X(UnitPref, UnitPref) X(UserInfo1, UserInfo1) X(UserInfo2, UserInfo2)

namespace Kmc {

// The flat record of clip and frame metadata that the XMP mapping converts.
// Every member is optional (a value and a set flag); a new container has
// only screenAreaCenter (0, 0) and screenAreaWidth 1.0 set. Texts are owned
// copies, so copies of a container never share them.
class KovaMetadataContainer {
 public:
  // Raises two flags after the member initializers have supplied the values, so a reader that
  // tests set finds both members in an untouched container. Code that needs a record with every
  // flag false must clear these two itself. Copying does not run this constructor, so a copy of a
  // container in which they were cleared keeps them cleared.
  KovaMetadataContainer();
  // Virtual, so deleting a derived object through a KovaMetadataContainer pointer runs the derived
  // destructor too. With the destructor and the copy operations declared, the language adds no
  // move operations: std::move on a container ends in a copy, and the source keeps its texts and
  // flags.
  virtual ~KovaMetadataContainer();
  // Copies value and flag of each member, both frame-line blocks included, so an unset member
  // stays unset and its leftover value comes along. Every text is duplicated, so pass containers
  // by reference where no separate copy is needed.
  KovaMetadataContainer(const KovaMetadataContainer&) = default;
  // Replaces the whole record and does not merge: with reelName set to "A001" here and unset in
  // the source, reelName.set is false afterwards. Members are assigned one after another in
  // declaration order, so if copying a text throws, the earlier ones already have their new values
  // and the later ones their old.
  KovaMetadataContainer& operator=(const KovaMetadataContainer&) = default;

// Turns one list entry into a declaration: X(float, FocalLength, 1.0f) becomes Field<float>
// FocalLength{1.0f, false}. The braces fill Field by position, so its members must stay in the
// order value, set. A starting value with a comma needs round brackets, as in Rational(1, 1),
// because the preprocessor would split a braced pair such as {1, 1} into two arguments.
#define KMC_DECLARE_MEMBER(type, name, initial) Field<type> name{initial, false};
  // The list order is the declaration order, and so the order in which members are constructed and
  // copied. A new entry becomes a member here without further edits, but a new text gets a named
  // setter only when it is also entered in KMC_TEXT_SETTERS. A starting value of {} gives an empty
  // text, zero coordinates or four zero timecode words.
  KMC_CONTAINER_MEMBERS(KMC_DECLARE_MEMBER)
#undef KMC_DECLARE_MEMBER
  FrameLineBlock frameLineFile1;
  // Like frameLineFile1, this block stands outside KMC_CONTAINER_MEMBERS, so code that walks the
  // members by expanding that list must name both blocks itself. A block has no flag of its own:
  // the file name and each line's number, name and six values carry separate ones, all false at
  // first.
  FrameLineBlock frameLineFile2;

  // Member by member with the set flags: an unset member equals only an unset
  // one. Rationals compare by their value (48000/2002 equals 24000/1001),
  // floats exactly (NaN equals nothing). The live-grading flags and the
  // noise-reduction settings take no part.
  bool operator==(const KovaMetadataContainer& other) const;

  // Text setters: the text is copied before the old one goes, so a member
  // may be set from its own text. A null text leaves the member unchanged.
  void setText(Field<std::string>& member, const char* text);
  // The characters are kept as given; neither length nor digits of the digest are checked. An
  // empty text differs from a null one: "" stores an empty value and raises the flag, while null
  // returns before either is touched.
  void setImageDigestMD5(const char* text) { setText(imageDigestMD5, text); }
  // The pointer needs to stay valid only during the call, because setText builds its own string
  // from it.
  void setMetadataDigestMD5(const char* text) { setText(metadataDigestMD5, text); }
  // The text must end in NUL, since the copy runs up to the first one. A fixed-width header field
  // may have no terminator; turn it into a std::string first, as fixedFieldText does, and pass its
  // c_str().
  void setDocumentID(const char* text) { setText(DocumentID, text); }
  // No text setter lowers a flag. To take this text back, set KovaUuid.set to false; the old
  // characters stay in value but no longer count.
  void setKovaUuid(const char* text) { setText(KovaUuid, text); }
// Pastes suffix onto set and passes member by name, so X(CaptureDate, capDate) yields
// setCaptureDate, which writes capDate. The names are separate arguments because they can differ
// in more than case, as here and in ImageOrientation for ImageOrient. Naming a member of another
// type fails to compile, since setText takes a Field<std::string>, but naming the wrong text
// member compiles and fills the wrong field.
#define KMC_DECLARE_SETTER(suffix, member) \
  void set##suffix(const char* text) { setText(member, text); }
  // The two digests, DocumentID and KovaUuid have their setters above and must not be entered in
  // the list as well under the same suffix, because a second definition of the same function does
  // not compile. CreatorTool is a text member without a named setter; setText is public and can be
  // called with it directly.
  KMC_TEXT_SETTERS(KMC_DECLARE_SETTER)
#undef KMC_DECLARE_SETTER
};

}  // namespace Kmc
