"""Reads and writes a DXF file with ezdxf and prints its times and peak memory,
so the DXF benchmark can put ours beside it in the same run.

usage: ezdxf_side.py INPUT.dxf OUTPUT.dxf
prints: read_seconds write_seconds peak_rss_bytes entity_count
"""
import resource
import sys
import time

import ezdxf


def main():
    source, target = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    doc = ezdxf.readfile(source)
    read_seconds = time.perf_counter() - start
    count = len(doc.modelspace())
    start = time.perf_counter()
    doc.saveas(target)
    write_seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(f"{read_seconds:.6f} {write_seconds:.6f} {peak} {count}")


if __name__ == "__main__":
    main()
