/*
 * Defines the virtual destructor through which commands are destroyed via base pointers.
 */
#include "cmd/Command.h"

Command::~Command() = default;
