// Loading the grid from a delimited text file and saving it to one (the
// format is delimitedtext.h's).
#pragma once

#include <string>

#include "gridbinding.h"
#include "gridroles.h"

class CGridFileIO {
 public:
  CGridFileIO(const CGridBinding& binding, const IGridShape& shape, IGridCells& cells, IGridStructure& structure,
              IGridRepaint& repaint, IGridScrolling& scrolling, IGridSizing& sizing);
  CGridFileIO(const CGridFileIO&) = delete;
  CGridFileIO& operator=(const CGridFileIO&) = delete;

  bool Load(const std::string& fileName, char separator);
  bool Save(const std::string& fileName, char separator);
  // Fills the grid from the bytes of a delimited text (what Load reads).
  bool LoadText(const std::string& bytes, char separator);
  std::string SaveText(char separator) const;

 private:
  const CGridBinding& m_Binding;
  const IGridShape& m_Shape;
  IGridCells& m_Cells;
  IGridStructure& m_Structure;
  IGridRepaint& m_Repaint;
  IGridScrolling& m_Scrolling;
  IGridSizing& m_Sizing;
};
