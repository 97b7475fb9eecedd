"""quelmar's Python tools: the archive check (quelmar-check-archive), its page
(quelmar-archive-page) and trends (quelmar-archive-trends), and the pictures of
a report or a -diffs file (quelmar-plot). Each program is a launcher of a few
lines that starts its command module through `launch`."""
