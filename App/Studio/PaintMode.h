#pragma once

// What one paint click fills: the connected solid, or the flat face under the pointer.
enum class PaintMode { solid, surface };
