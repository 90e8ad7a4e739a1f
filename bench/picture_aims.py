"""Reads picture reports (quorbel --view PATH --screenshot F --picture-report R) and says how
the picture answers where the space goes: for each, the rank correlation between the pixels
and the bytes of the root's entries of 1% or more, whether the largest covers the most, whether
any covers more than three times its share plus 2%, and whether each entry of 1% is named with
its size. Prints one row a report and "every aim met" only when all are.

Usage: python3 picture_aims.py NAME=REPORT.json ...
"""
import json
import re
import sys

SIZE = re.compile(r"[0-9.]+ (B|KiB|MiB|GiB|TiB)$")


def ranks(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    result = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            result[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return result


def spearman(a, b):
    if len(a) < 2:
        return 1.0
    ra, rb = ranks(a), ranks(b)
    ma, mb = sum(ra) / len(ra), sum(rb) / len(rb)
    num = sum((x - ma) * (y - mb) for x, y in zip(ra, rb))
    den = (sum((x - ma) ** 2 for x in ra) * sum((y - mb) ** 2 for y in rb)) ** 0.5
    return num / den if den else 1.0


def main(arguments):
    all_met = True
    print("%-16s %6s %9s %8s %14s %9s" % ("picture", "1%+", "spearman", "largest", "over 3x+2%",
                                          "unnamed"))
    for argument in arguments:
        name, path = argument.split("=", 1)
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        coverage = report["coverage"]
        total = sum(c["bytes"] for c in coverage)
        pixels = sum(c["pixels"] for c in coverage)
        big = [c for c in coverage if total > 0 and c["bytes"] >= 0.01 * total]
        rho = spearman([c["bytes"] for c in big], [c["pixels"] for c in big])
        largest = max(coverage, key=lambda c: c["bytes"]) if coverage else None
        most = max(coverage, key=lambda c: c["pixels"]) if coverage else None
        largest_most = largest is None or largest["pixels"] == most["pixels"]
        over = [c["path"] for c in coverage
                if pixels > 0 and total > 0 and c["pixels"] / pixels > 3 * c["bytes"] / total + 0.02]
        sized = {l["path"] for l in report["labels"] if SIZE.search(l["text"])}
        unnamed = [c["path"] for c in big if c["path"] not in sized]
        met = rho >= 0.9 and largest_most and not over and not unnamed
        all_met = all_met and met
        print("%-16s %6d %9.3f %8s %14s %9d  %s" % (name, len(big), rho,
                                                   "yes" if largest_most else "NO",
                                                   ", ".join(over) or "none", len(unnamed),
                                                   "met" if met else "MISSED"))
    print("every aim met" if all_met else "some aims missed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
