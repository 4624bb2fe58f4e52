"""Music scores: what the cook refuses, and that a rendered piece loops at its length at the set loudness.

usage: score_test.py <source dir>
"""
import os
import sys
import tempfile
import unittest

SRC = sys.argv[1]
del sys.argv[1:2]
sys.path.insert(0, os.path.join(SRC, "tools", "cook"))
import score  # noqa: E402


def write(td, body):
    p = os.path.join(td, "s.score")
    with open(p, "w", encoding="utf-8") as f:
        f.write(body)
    return p


class Score(unittest.TestCase):
    def test_bad_scores_are_refused_with_the_line(self):
        cases = [
            ("voice a pluck -3\na C4\n", "tempo"),
            ("tempo 60\nvoice a harp -3\n", "voice NAME"),
            ("tempo 60\nvoice a pluck -3\na C4 H9\n", "bad note"),
            ("tempo 60\nvoice a pluck -3\na (C4 D4\n", "'(' without"),
            ("tempo 60\nvoice a pluck -3\nvoice b flute -3\na C4:2\nb C4\n", "differ in length"),
            ("tempo 60\nb C4\n", "expected tempo"),
            ("tempo 999\nvoice a pluck -3\na C4\n", "tempo 20-240"),
        ]
        for body, msg in cases:
            with self.subTest(body=body), tempfile.TemporaryDirectory() as td:
                with self.assertRaises(score.ScoreError) as e:
                    score.parse(write(td, body))
                self.assertIn(msg, str(e.exception))

    def test_sharps_repeats_and_comments(self):
        with tempfile.TemporaryDirectory() as td:
            _t, _v, notes, _p = score.parse(write(td, "# a piece\ntempo 60\nvoice a pluck -3  # zither\n"
                                                      "a (F#4 Bb3:2)x2 r:0.5\n"))
            self.assertEqual(notes["a"], [("F#4", 1), ("Bb3", 2), ("F#4", 1), ("Bb3", 2), ("r", 0.5)])

    def test_piece_loops_at_its_length_with_the_ringing_folded_over(self):
        with tempfile.TemporaryDirectory() as td:
            # The last note rings long past the end; the first beat is a rest, so anything heard
            # there came round from the end.
            p = write(td, "tempo 120\nvoice a pluck -3\nvoice b flute -10\na r A3 C4 E4:2\nb r:4 A4:1\n")
            wav = os.path.join(td, "o.wav")
            seconds, rms, peak = score.render(wav, p)
            self.assertAlmostEqual(seconds, 2.5)
            self.assertAlmostEqual(score._seconds(wav), 2.5, places=2)
            self.assertAlmostEqual(rms, score.TARGET_RMS_DB, delta=1.0)
            self.assertLessEqual(peak, -0.9)
            head = os.path.join(td, "head.wav")
            score._sox([wav, head, "trim", "0", "0.4"], "head")
            self.assertGreater(score.level(head)[0], -60, "the ring at the loop point was cut off")


if __name__ == "__main__":
    unittest.main(verbosity=2)
