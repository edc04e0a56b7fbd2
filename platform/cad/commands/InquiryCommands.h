// The inquiry and coordinate commands: LIST, ID and UCS.
#pragma once

namespace cad::commands {

void registerInquiryCommands();

} // namespace cad::commands
