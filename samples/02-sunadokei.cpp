// 砂時計: 決めた秒数を数えて、終わったら知らせる小さな道具。
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char *argv[])
{
    // 引数がなければ三分 (カップ麺の待ち時間)。
    int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    // Text that is not a number gives 0 from atoi, so the count is skipped and the last line
    // prints at once.
    for (int left = seconds; left > 0; --left) {
        // 改行せずに行頭へ戻る "\r" で同じ行を書き直すので、端末には一行だけが見えたまま、数字だけが一秒ごとに減っていく。
        std::printf("\r残り %3d 秒", left);
        // Without a newline the text could stay in stdout's buffer through the sleep.
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::printf("\nできあがり!\n");
    return 0;
}
