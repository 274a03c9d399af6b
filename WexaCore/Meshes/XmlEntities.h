#pragma once

#include <string>
#include <string_view>

// Entity references in the attribute values of a model part.
namespace XmlEntities {

// Writes the value to `out` with its predefined (&lt; &gt; &amp; &quot; &apos;) and numeric
// (&#49; &#x31;) references replaced. False for an unknown or malformed reference: without a
// document type, which the reader refuses, there are no others.
bool decode(std::string_view value, std::string &out);

} // namespace XmlEntities
