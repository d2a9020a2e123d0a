/*
 * Defines the defaulted destructor of Command outside its class definition.
 */
#include "core/Command.h"

Command::~Command() = default;
