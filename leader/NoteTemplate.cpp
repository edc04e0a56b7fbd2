#include "leader/NoteTemplate.h"
namespace brqldr { bool GetBRQData(std::string&, AcDbObjectId, const std::string&, const std::string&, const std::string&, const std::string&) { return true; } bool ExpandNote(std::string& note, AcDbObjectId id) { return GetBRQData(note, id, "", "", "", ""); } } // replaced by the template language
