/*
 * Defines the one lock object that the whole process shares.
 */
#include "core/GlobalLocks.h"

GlobalLocks::~GlobalLocks() = default;

GlobalLocks globalLocks;
