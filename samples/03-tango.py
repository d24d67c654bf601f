#!/usr/bin/env python3
# 単語を数える: 標準入力の文章から、よく出る語を多い順に十個並べる。
import collections
import sys

TOP = 10


def most_common(text, top=TOP):
    """語とその回数を、多い順に top 個。

    空の文章なら空のリストを返す。
    """
    if not text.strip():
        return []
    return collections.Counter(text.split()).most_common(top)


if __name__ == "__main__":
    for word, count in most_common(sys.stdin.read()):
        print(f"{count:5d}  {word}")  # 回数、語の順
