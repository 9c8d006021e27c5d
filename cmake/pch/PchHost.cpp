// The translation unit that carries one precompiled header, which the
// project's targets reuse.
