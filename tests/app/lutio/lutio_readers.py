"""Readers of the export formats that OpenColorIO does not read, each
written from the format's published description.  Each returns
{(i, j, k): (r, g, b)} keyed by the grid indices of red, green and blue."""
