# 単語を数える: 標準入力の文章から、よく出る語を多い順に十個並べる。
import collections
import sys

counts = collections.Counter(sys.stdin.read().split())
for word, count in counts.most_common(10):
    print(f"{count:5d}  {word}")  # 回数、語の順
