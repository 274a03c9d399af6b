#pragma once

// The user's answer to a disk-change conflict.
enum class SourceAnswer { keepMine, takeTheirs };
