#pragma once

// The way SQLite reaches the disk, made the default for every database the process opens: the
// system's own, but for the flush of a file at a commit (and the removal of its journal), which
// is made through SlowCall. With synchronous=FULL every commit waits for the disk's journal, many
// seconds while another program writes gigabytes to the same disk; through SlowCall a window that
// set a runner keeps answering meanwhile. What is written, and in what order, is the system's.
class SlowSyncVfs {
public:
    // Registers the way once, as the default, for the databases opened from then on. False when
    // SQLite refused it (the databases then use the system's way as before).
    static bool Install();
};
