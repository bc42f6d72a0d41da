"""What the figure scripts share: their command line and the style of their plots."""
import argparse
import pathlib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Fixed metadata, so that a figure made twice from the same numbers is the same file.
SVG_METADATA = {"Date": None, "Creator": None}
PNG_METADATA = {"Software": None}


def output_dir(description):
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--out", required=True, help="directory for the pictures")
    out = pathlib.Path(p.parse_args().out)
    out.mkdir(parents=True, exist_ok=True)
    plt.rcParams.update({"figure.dpi": 100, "savefig.dpi": 100, "font.size": 10,
                         "axes.grid": True, "grid.alpha": 0.3, "svg.hashsalt": "orvadel"})
    return out


def save(fig, path):
    path = pathlib.Path(path)
    metadata = SVG_METADATA if path.suffix == ".svg" else PNG_METADATA
    fig.savefig(path, bbox_inches="tight", metadata=metadata)
    plt.close(fig)
