"""Writers of 3D LUT files for grading systems.

The program hands a sampled look to ``lutio.api.buffer_to_lut3dfile``; each
module of this package writes one family of file formats.  Standard library
only.
"""
