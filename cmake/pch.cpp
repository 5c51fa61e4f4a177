// Nothing: the target exists to make its precompiled header for the targets that share it.
