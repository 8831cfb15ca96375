#pragma once

class CCTDataSet;

// Data set 1 to 30 of the catalogue; null for any other number. The sets are
// built once and never change afterwards.
const CCTDataSet* cctDataSet(int number);

// The data set the raw header of camera type t with variant v calls for, or
// null when that variant has none.
const CCTDataSet* cctDataSetForCamera(int cameraType, int variant);
